/*
 * Every line goes to one process-wide sink, which a capture replaces while it lives and then
 * restores.
 */
#include "platform/log.hpp"

#include <cstdio>

namespace vb {
namespace {
LogSink& Sink() {
    static LogSink sink = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    return sink;
}
}  // namespace

void LogLine(const std::string& line) {
    // An empty sink drops the line.
    if (Sink()) Sink()(line);
}

LogSink SetLogSink(LogSink sink) {
    LogSink old = std::move(Sink());
    Sink() = std::move(sink);
    return old;
}

LogCapture::LogCapture() {
    previous_ = SetLogSink([this](const std::string& l) { lines_.push_back(l); });
}
// Nested captures must end in reverse order, or this restores a lambda whose capture is gone.
LogCapture::~LogCapture() { SetLogSink(std::move(previous_)); }

bool LogCapture::Contains(const std::string& part) const {
    for (auto& l : lines_)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace vb
