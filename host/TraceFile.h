#pragma once

#include <cstdio>
#include <string>

namespace host {

// Routes the engine's trace into a file, one JSON line each, for the lifetime of this object.
class TraceFile final {
public:
    TraceFile() = default;
    ~TraceFile();
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    // Creates (truncates) the file and installs the sink; false when it cannot be written.
    bool open(const std::string& path);
    // Removes the sink and writes out what is buffered.
    void close();
    bool isOpen() const { return _file != nullptr; }

private:
    std::FILE* _file = nullptr;
};

}  // namespace host
