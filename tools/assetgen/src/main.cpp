// assetgen: writes the game's models, textures and icons into the asset root given as argument.
#include "generate.hpp"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: assetgen ASSET_ROOT\n");
        return 2;
    }
    const assetgen::Status s = assetgen::generate_all(argv[1]);
    if (!s.ok) {
        std::fprintf(stderr, "assetgen: %s\n", s.error.c_str());
        return 1;
    }
    return 0;
}
