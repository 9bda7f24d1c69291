/*
 * Reads a catalogue file as UTF-8 text and checks texts that will be sent to clients against the
 * length limit of one byte.
 */
#include "items/catalog_file.h"

#include "common/file_bytes.h"
#include "common/utf8_text.h"

#include <fmt/format.h>

namespace ilvo {

Result<std::string> read_catalog_text(std::string_view path) {
    Result<std::string> text = read_file_bytes(path);
    // A read failure is passed on unchanged, with its own message.
    if (!text) return text;
    if (!is_valid_utf8(*text)) {
        return Error{fmt::format("{}: stream did not contain valid UTF-8", path)};
    }
    return text;
}

std::optional<std::string> overlong_sent_text(std::initializer_list<SentText> texts) {
    for (const SentText& sent : texts) {
        if (sent.text.size() > MAX_SENT_TEXT_BYTES) {
            // Only the first text over the limit is reported.
            return fmt::format("{} is {} bytes long, at most {}", sent.field, sent.text.size(), MAX_SENT_TEXT_BYTES);
        }
    }
    return std::nullopt;
}

}  // namespace ilvo
