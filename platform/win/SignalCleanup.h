#pragma once
// Temporary files and folders that a termination signal (SIGTERM, SIGINT or
// SIGHUP) removes before it ends the program as it would have. Whatever makes
// a temporary registers it for as long as it lives; a program asks for the
// handlers once, at its start, so programs with handlers of their own (the
// installer) keep theirs.

#include <string>

namespace qor {

// Installs the handlers for the three signals.
void RemoveTemporariesOnSignals();

// A path the handlers remove while this lives: a file, or a folder holding
// files only, which they empty first. Files go before folders. A path too
// long for the handlers' table, or one beyond its slots, is not registered.
class TSignalTemporary {
public:
    enum TKind { File, FlatFolder };
    TSignalTemporary(const std::string& hostPath, TKind kind);
    ~TSignalTemporary();
    TSignalTemporary(const TSignalTemporary&) = delete;
    TSignalTemporary& operator=(const TSignalTemporary&) = delete;

private:
    int slot_ = -1;
};

// Empties a folder of its entries (one level: files and links) and removes
// it, with calls a signal handler may make.
void RemoveFlatFolder(const char* hostPath);

}  // namespace qor
