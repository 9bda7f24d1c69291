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

// While alive, the lines of the thread that made it are held here instead
// of being written, so that work started early on a thread of its own can
// have its lines printed later, where the sequence of start-up puts them.
// Other threads write as usual. Make, use and drop it on one thread.
class ConsoleHold {
public:
    ConsoleHold();
    ~ConsoleHold();
    ConsoleHold(const ConsoleHold&) = delete;
    ConsoleHold& operator=(const ConsoleHold&) = delete;

    // The lines held so far, in order; the hold is then empty.
    std::vector<ConsoleLine> take();

private:
    friend void write_line(Stream, std::string_view);
    ConsoleHold* previous_;
    std::vector<ConsoleLine> lines_;
};

// Writes lines that were held, each as console_out or console_err would.
void console_write(const std::vector<ConsoleLine>& lines);

}  // namespace ilvo
