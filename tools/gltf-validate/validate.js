// Validates each .glb given on the command line; exits non-zero when any has errors.
'use strict';
const fs = require('fs');
const path = require('path');
let validator;
try {
  validator = require('gltf-validator');
} catch (e) {
  console.error('gltf-validator is not installed: run scripts/install-deps.sh (npm ci in tools/gltf-validate)');
  process.exit(2);
}

async function validateOne(file) {
  const bytes = new Uint8Array(fs.readFileSync(file));
  const report = await validator.validateBytes(bytes, {
    uri: path.basename(file),
    maxIssues: 100,
    // Our models are self-contained; any external reference is a fault.
    externalResourceFunction: (uri) => Promise.reject(new Error(`external resource ${uri}`)),
  });
  const { numErrors, numWarnings, numInfos, numHints, messages } = report.issues;
  console.log(`${file}: ${numErrors} errors, ${numWarnings} warnings, ${numInfos} infos, ${numHints} hints`);
  for (const m of messages) {
    if (m.severity <= 1) console.log(`  [${m.severity === 0 ? 'error' : 'warning'}] ${m.code} ${m.pointer || ''}: ${m.message}`);
  }
  return numErrors;
}

async function main() {
  const files = process.argv.slice(2);
  if (files.length === 0) {
    console.error('usage: node validate.js FILE.glb...');
    process.exit(2);
  }
  let failed = 0;
  for (const f of files) {
    try {
      if ((await validateOne(f)) > 0) failed++;
    } catch (e) {
      console.log(`${f}: could not be validated: ${e.message || e}`);
      failed++;
    }
  }
  console.log(failed === 0 ? `validated ${files.length} models, no errors` : `${failed} of ${files.length} models have errors`);
  process.exit(failed === 0 ? 0 : 1);
}

main();
