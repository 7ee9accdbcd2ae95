#pragma once
// The platform log: three levels, any number of sinks (stderr, a JSON-lines file, a capture for
// tests). Messages the behaviour quotes are written exactly as given; nothing is added to them.
// Thread-safe: worker threads may log.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace arbook {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

struct LogEntry {
    LogLevel level;
    std::string message;
    long frame;   // engine frame count when written (-1 outside a running engine)
    double time;  // engine time in seconds when written
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogEntry& entry) = 0;
};

class Log {
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // Sinks are process-wide; AddSink returns an id for RemoveSink.
    static int AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(int id);
    // The stderr sink is on by default; tests and quiet commands turn it off.
    static void SetStderr(bool on, LogLevel minimum = LogLevel::Info);

    // The engine tells the log the current frame and time so entries carry them.
    static void SetClock(long frame, double time);
};

// Writes each entry as one JSON object a line: {"frame":N,"time":T,"level":"info","message":"..."}.
class JsonLinesLogSink : public LogSink {
public:
    explicit JsonLinesLogSink(const std::string& path);  // throws std::runtime_error naming the path
    ~JsonLinesLogSink() override;
    void Write(const LogEntry& entry) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Collects entries while alive; for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> Entries() const;
    std::vector<std::string> Messages() const;
    std::vector<std::string> Messages(LogLevel level) const;
    bool Contains(std::string_view message) const;          // exact message
    bool ContainsSubstring(std::string_view fragment) const;
    int Count(std::string_view message) const;              // exact message
    void Clear();

private:
    struct Sink;
    std::shared_ptr<Sink> sink_;
    int id_ = 0;
};

}  // namespace arbook
