#pragma once
// What a player received, as short readable lines: "Notice: {text}" for a
// notice, the message's name for everything else.

#include <string>
#include <vector>

#include "protocol/message.h"
#include "protocol/tags.h"

namespace ilvo::test {

inline std::string describe_reply(const Message& message) {
    if (message.empty()) return "empty";
    switch (static_cast<ServerMsg>(message[0])) {
        case ServerMsg::Notice: {
            MessageCursor cursor(message, 1);
            const std::optional<std::string> text = read_str(cursor);
            return "Notice: " + text.value_or("<short>");
        }
        case ServerMsg::Inventory: return "Inventory";
        case ServerMsg::ChestContents: return "ChestContents";
        case ServerMsg::MachineStatus: return "MachineStatus";
        case ServerMsg::CraftStatus: return "CraftStatus";
        default: return "tag " + std::to_string(message[0]);
    }
}

inline std::vector<std::string> describe_replies(const std::vector<Message>& messages) {
    std::vector<std::string> lines;
    for (const Message& message : messages) lines.push_back(describe_reply(message));
    return lines;
}

// The notices alone, their texts in order.
inline std::vector<std::string> notice_texts(const std::vector<Message>& messages) {
    std::vector<std::string> texts;
    for (const std::string& line : describe_replies(messages)) {
        if (line.starts_with("Notice: ")) texts.push_back(line.substr(8));
    }
    return texts;
}

}  // namespace ilvo::test
