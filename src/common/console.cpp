/*
 * Routes every console line. A hold on the calling thread takes a line first, with no lock because
 * the hold is thread-local. Otherwise, under one mutex, a capture takes it, or the line with its
 * newline is written in a single fwrite and flushed. Holds and captures nest: each remembers the
 * one active before it and puts it back when destroyed, so they must end in reverse order of
 * creation.
 */
#include "common/console.h"

#include <cstdio>
#include <mutex>

namespace ilvo {
namespace {

std::mutex console_mutex;
ConsoleCapture* active_capture = nullptr;
thread_local ConsoleHold* active_hold = nullptr;

}  // namespace

void write_line(Stream stream, std::string_view line) {
    if (active_hold != nullptr) {
        active_hold->lines_.push_back({stream, std::string(line)});
        return;
    }
    const std::lock_guard lock(console_mutex);
    if (active_capture != nullptr) {
        active_capture->lines_.push_back({stream, std::string(line)});
        return;
    }
    std::FILE* file = stream == Stream::out ? stdout : stderr;
    std::string whole(line);
    whole.push_back('\n');
    std::fwrite(whole.data(), 1, whole.size(), file);
    // Flushing each line puts it out at once even when stdout is buffered.
    std::fflush(file);
}

void console_out(std::string_view line) { write_line(Stream::out, line); }
void console_err(std::string_view line) { write_line(Stream::err, line); }

void console_write(const std::vector<ConsoleLine>& lines) {
    for (const ConsoleLine& line : lines) write_line(line.stream, line.text);
}

ConsoleHold::ConsoleHold() : previous_(active_hold) { active_hold = this; }

ConsoleHold::~ConsoleHold() { active_hold = previous_; }

// Swapping leaves the hold empty and hands back the lines without copying them.
std::vector<ConsoleLine> ConsoleHold::take() {
    std::vector<ConsoleLine> taken;
    taken.swap(lines_);
    return taken;
}

ConsoleCapture::ConsoleCapture() {
    const std::lock_guard lock(console_mutex);
    previous_ = active_capture;
    active_capture = this;
}

ConsoleCapture::~ConsoleCapture() {
    const std::lock_guard lock(console_mutex);
    active_capture = previous_;
}

std::vector<ConsoleLine> ConsoleCapture::lines() const {
    const std::lock_guard lock(console_mutex);
    return lines_;
}

std::vector<std::string> ConsoleCapture::texts(Stream stream) const {
    const std::lock_guard lock(console_mutex);
    std::vector<std::string> result;
    for (const ConsoleLine& line : lines_) {
        if (line.stream == stream) result.push_back(line.text);
    }
    return result;
}

void ConsoleCapture::clear() {
    const std::lock_guard lock(console_mutex);
    lines_.clear();
}

}  // namespace ilvo
