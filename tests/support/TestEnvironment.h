// What every test over a simulated machine sets up the same way: folders of its own, and environment
// variables that keep the machine's own settings and services out of the run. Each object puts back what it
// changed.
#pragma once

#include "platform/win/types.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pondwick::test {

// A new private folder (mode 0700) in the temporary folder, removed with all it holds at the end. Throws when
// none can be made.
class PrivateFolder {
public:
    explicit PrivateFolder(const char* prefix = "pondwick-test");
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Sets an environment variable (removes it, without a value) for the object's life; puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// Points PONDWICK_SIM_DIR at a new private folder for the object's life.
class TempSimDirectory {
public:
    TempSimDirectory() : m_folder("pondwick-sim-test"), m_variable("PONDWICK_SIM_DIR", m_folder.Path()) {}
    const std::string& Path() const { return m_folder.Path(); }

private:
    PrivateFolder m_folder;
    ScopedEnv m_variable;
};

// Keeps the machine's own settings out of the program: a sharing policy root of the test's own (an empty
// private folder: no policy store until the test writes one), no configuration file, and neither a default
// key nor a code page from the environment.
class IsolatedSettings {
public:
    IsolatedSettings();
    const std::string& PolicyRoot() const { return m_policyRoot.Path(); }
    // Writes the policy store of the policy root; its text is the store's.
    void WritePolicy(const std::string& storeText) const;

private:
    PrivateFolder m_policyRoot;
    ScopedEnv m_policy;
    ScopedEnv m_config;
    ScopedEnv m_defaultKey;
    ScopedEnv m_codePage;
};

// The line of an activity-log entry without its "[MM/DD/YYYY:hh:mm:ss] " stamp; nothing for other debug text.
std::optional<WString> ActivityLine(std::string_view debugText);

#ifndef _WIN32
// (On Windows debug output goes to the system's debugger and cannot be captured.)
// Receives the program's debug output, from any thread, while it lives. Without an observer it keeps every
// text; with one, each text goes to the observer (on the thread that wrote it) and is not kept.
class DebugCapture {
public:
    DebugCapture();
    explicit DebugCapture(std::function<void(std::string_view)> observer);
    ~DebugCapture();
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    std::vector<std::string> Texts() const;
    // The activity lines among the texts, without their stamps, in order.
    std::vector<WString> ActivityLines() const;
    // Waits until `done` holds for the texts kept so far; false when `limit` passed first.
    bool WaitUntil(const std::function<bool(const std::vector<std::string>&)>& done,
                   std::chrono::milliseconds limit);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_texts; // guarded by m_mutex
};
#endif

} // namespace pondwick::test
