/*
 * Sends each message, stamped with the engine's frame and time, to stderr and to the registered
 * sinks. All of it goes through one process-wide state: its mutex guards the sink list and stderr
 * settings, while the clock is kept in atomics so that setting it takes no lock. Two sinks are
 * defined here, one writing JSON lines to a file and one collecting entries in memory for
 * LogCapture, which registers it for as long as the capture lives.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace arbook {

namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::pair<int, std::shared_ptr<LogSink>>> sinks;
    int nextId = 1;
    bool stderrOn = true;
    LogLevel stderrMinimum = LogLevel::Info;
    std::atomic<long> frame{-1};
    std::atomic<double> time{0.0};
};

// Created on first use, so code that logs during static initialisation still finds a constructed
// state.
LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    // Reached only for a value outside the enumerators.
    return "info";
}

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
    auto& s = State();
    LogEntry entry{level, std::string(message), s.frame.load(), s.time.load()};
    std::lock_guard lock(s.mutex);
    // The comparison relies on LogLevel being declared in rising order of severity. The minimum
    // applies to stderr alone; sinks get every level.
    if (s.stderrOn && level >= s.stderrMinimum) {
        std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), entry.message.c_str());
    }
    // Sinks run with the mutex held, so they see entries one at a time and in the same order. A
    // sink's Write must not call back into Log's writing or sink functions, as the mutex is not
    // recursive.
    for (auto& [id, sink] : s.sinks) sink->Write(entry);
}

int Log::AddSink(std::shared_ptr<LogSink> sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Ids are handed out by a rising counter, so an id already removed matches nothing and the
    // call does nothing.
    std::erase_if(s.sinks, [id](const auto& p) { return p.first == id; });
}

void Log::SetStderr(bool on, LogLevel minimum) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.stderrOn = on;
    s.stderrMinimum = minimum;
}

void Log::SetClock(long frame, double time) {
    State().frame.store(frame);
    State().time.store(time);
}

struct JsonLinesLogSink::Impl {
    std::ofstream out;
};

JsonLinesLogSink::JsonLinesLogSink(const std::string& path) : impl_(std::make_unique<Impl>()) {
    // Truncation discards whatever an earlier run left at this path.
    impl_->out.open(path, std::ios::out | std::ios::trunc);
    if (!impl_->out) throw std::runtime_error("cannot open log file " + path);
}

JsonLinesLogSink::~JsonLinesLogSink() = default;

void JsonLinesLogSink::Write(const LogEntry& entry) {
    nlohmann::json line = {{"frame", entry.frame},
                           // Microseconds: the engine's sums of 1/60 would print as 15.50000000000035.
                           {"time", std::round(entry.time * 1e6) / 1e6},
                           {"level", LogLevelName(entry.level)},
                           {"message", entry.message}};
    // By default dump throws on invalid UTF-8; with replace the bad bytes become U+FFFD and the
    // entry is still written.
    impl_->out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Flushing after each line hands it to the system at once, so entries survive a later crash of
    // the process.
    impl_->out.flush();
}

struct LogCapture::Sink : LogSink {
    mutable std::mutex mutex;
    std::vector<LogEntry> entries;
    void Write(const LogEntry& entry) override {
        std::lock_guard lock(mutex);
        entries.push_back(entry);
    }
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) { id_ = Log::AddSink(sink_); }
LogCapture::~LogCapture() { Log::RemoveSink(id_); }

// Returns a copy taken under the sink's lock. The queries below loop over such copies, so other
// threads can keep logging meanwhile.
std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard lock(sink_->mutex);
    return sink_->entries;
}

std::vector<std::string> LogCapture::Messages() const {
    std::vector<std::string> out;
    for (auto& e : Entries()) out.push_back(e.message);
    return out;
}

std::vector<std::string> LogCapture::Messages(LogLevel level) const {
    std::vector<std::string> out;
    for (auto& e : Entries())
        if (e.level == level) out.push_back(e.message);
    return out;
}

bool LogCapture::Contains(std::string_view message) const { return Count(message) > 0; }

bool LogCapture::ContainsSubstring(std::string_view fragment) const {
    for (auto& e : Entries())
        if (e.message.find(fragment) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(std::string_view message) const {
    int n = 0;
    for (auto& e : Entries())
        if (e.message == message) ++n;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(sink_->mutex);
    sink_->entries.clear();
}

}  // namespace arbook
