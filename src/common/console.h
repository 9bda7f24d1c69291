#pragma once
// The one place console lines go through. Each call writes one whole line
// (the newline is added here) so lines from the server thread and the client
// never interleave. Tests capture the lines with ConsoleCapture.

#include <string>
#include <string_view>
#include <vector>

namespace ilvo {

enum class Stream { out, err };

struct ConsoleLine {
    Stream stream;
    std::string text;
};

void console_out(std::string_view line);
void console_err(std::string_view line);

// While alive, lines are recorded here instead of being written.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    std::vector<ConsoleLine> lines() const;
    std::vector<std::string> texts(Stream stream) const;
    void clear();

private:
    friend void write_line(Stream, std::string_view);
    ConsoleCapture* previous_;
    std::vector<ConsoleLine> lines_;
};

}  // namespace ilvo
