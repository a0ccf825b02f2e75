#include "app/StatusLine.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace brevan {

namespace {

std::mutex& LineLock() {
    static std::mutex lock;
    return lock;
}

bool& LineShown() {
    static bool shown = false;
    return shown;
}

// Columns of the terminal; the line stays one short of them, as a line that
// fills the last column would wrap and could not be redrawn in place.
size_t LineWidth() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1) return size.ws_col - 1;
    return 79;
}

// The text cut to width characters, never inside a UTF-8 sequence.
std::string CutToWidth(std::string_view text, size_t width) {
    std::string cut;
    size_t characters = 0;
    for (char c : text) {
        const bool starts = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        if (starts && ++characters > width) break;
        cut += c;
    }
    return cut;
}

void Write(const std::string& bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

bool StderrTakesStatusLine() {
    if (!::isatty(STDERR_FILENO)) return false;
    const char* term = std::getenv("TERM");
    return term && *term && std::string_view(term) != "dumb";
}

void ShowStatusLine(std::string_view text) {
    std::lock_guard guard(LineLock());
    Write("\r" + CutToWidth(text, LineWidth()) + "\033[K");
    LineShown() = true;
}

void ClearStatusLine() {
    std::lock_guard guard(LineLock());
    if (!LineShown()) return;
    Write("\r\033[K");
    LineShown() = false;
}

}  // namespace brevan
