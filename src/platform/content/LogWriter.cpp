/*
 * Passes each message to the platform log with the component's prefix in front, and registers the
 * prefix and the three methods by name, so that content can set and invoke them.
 */
#include "platform/content/LogWriter.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"

namespace arbook {

void LogWriter::Info(const std::string& message) { Log::Info(prefix + message); }
void LogWriter::Warning(const std::string& message) { Log::Warning(prefix + message); }
void LogWriter::Error(const std::string& message) { Log::Error(prefix + message); }

ARBOOK_REGISTER_COMPONENT(LogWriter, [](auto& t) {
    t.Field("prefix", &LogWriter::prefix);
    t.Method("Info", &LogWriter::Info);
    t.Method("Warning", &LogWriter::Warning);
    t.Method("Error", &LogWriter::Error);
});

}  // namespace arbook
