#pragma once
// The server's record of what it received and what it did with it, one line per request, for
// end-to-end runs that check the server's side of a step.
//
// Line format: "<connection> <who> | <request> | <outcome>", e.g.
//   3 e2e/hero | EquipItem slot=2 equipment_slot="MainHand" | applied
// where <who> is "account/character", "account" or "-", and texts are quoted with control
// characters escaped, so one request is always one line. The file is written only when asked
// for (`brimlow-devserver --record FILE`) and flushed after every line.

#include "proto/message.hpp"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace devserver {

// The request as a record line shows it: its name, then each field as name=value.
std::string describe(const shared::proto::ClientMessage& request);
// The replies as a record line shows them: each message's name with its reason, if any.
std::string describe(const std::vector<shared::proto::ServerMessage>& replies);

class RequestRecord {
public:
    // No record.
    RequestRecord() = default;
    // Records into `file`, replacing what it held; none written when it cannot be opened.
    explicit RequestRecord(const std::filesystem::path& file);

    bool open() const { return file_ != nullptr; }
    void write(std::uint64_t connection, const std::string& who, const std::string& request,
               const std::string& outcome);

private:
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_{nullptr, std::fclose};
};

} // namespace devserver
