/*
 * Gives each test private temporary folders and environment variables that undo themselves when
 * destroyed. These are combined into a settings sandbox with its own policy root, and on
 * non-Windows builds the program's debug output is collected for tests to read or wait on. Each
 * type restores what it changed in its destructor, so a test only has to keep the objects alive
 * for its own length.
 */
#include "support/TestEnvironment.h"

#include "platform/os/codepage.h"
#include "platform/os/debug.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace pondwick::test {

PrivateFolder::PrivateFolder(const char* prefix) {
    // mkdtemp needs a pattern ending in six X's, which it replaces in place; since C++17 data()
    // gives the writable buffer it needs.
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a private folder " + pattern);
    }
    // Kept only on success; when the constructor throws, no destructor runs, so nothing is
    // removed.
    m_path = std::move(pattern);
}

PrivateFolder::~PrivateFolder() {
    // The error_code overload keeps the destructor from throwing; a folder that cannot be removed
    // is left behind silently.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name) {
    // Copied at once, because the setenv or unsetenv below may invalidate the returned pointer. A
    // variable set to the empty string still counts as present and is restored as empty.
    if (const char* old = std::getenv(name)) {
        m_old = old;
    }
    if (value) {
        setenv(name, value->c_str(), 1);
    } else {
        unsetenv(name);
    }
}

ScopedEnv::~ScopedEnv() {
    if (m_old) {
        setenv(m_name.c_str(), m_old->c_str(), 1);
    } else {
        unsetenv(m_name.c_str());
    }
}

// Members start in the header's declaration order, so m_policyRoot exists before the variables
// that use its path, and they are destroyed in reverse, so the variables are restored before the
// folder goes. The no-config folder is never created.
IsolatedSettings::IsolatedSettings()
    : m_policyRoot("pondwick-policy"), m_policy("PONDWICK_POLICY_ROOT", m_policyRoot.Path()),
      m_config("XDG_CONFIG_HOME", m_policyRoot.Path() + "/no-config"),
      m_defaultKey("PONDWICK_DEFAULT_KEY", std::nullopt), m_codePage("PONDWICK_ACP", std::nullopt) {}

void IsolatedSettings::WritePolicy(const std::string& storeText) const {
    const std::filesystem::path folder = std::filesystem::path(PolicyRoot()) / "etc" / "pondwick";
    std::filesystem::create_directories(folder);
    // The temporary stream truncates any earlier store and is flushed and closed at the end of the
    // statement, so the file is complete when the call returns.
    std::ofstream(folder / "policy.reg") << storeText;
}

std::optional<WString> ActivityLine(std::string_view debugText) {
    // The stamp is 22 characters: '[' at 0, 19 characters of date and time, ']' at 20 and a space
    // at 21. Requiring more than 22 drops an entry with no text after the stamp, so a 24-character
    // entry yields its last 2 characters.
    if (debugText.size() <= 22 || debugText[0] != '[' || debugText[20] != ']' || debugText[21] != ' ') {
        return std::nullopt;
    }
    return os::Utf8ToUtf16(std::string(debugText.substr(22)));
}

#ifndef _WIN32
DebugCapture::DebugCapture() {
    // Runs on whichever thread writes debug output. It appends under the lock and notifies only
    // after the lock is released, so a woken waiter can take the lock at once.
    os::SetDebugOutputCapture([this](std::string_view text) {
        {
            std::lock_guard lock(m_mutex);
            m_texts.emplace_back(text);
        }
        m_changed.notify_all();
    });
}

// With an observer nothing is kept, so Texts() stays empty and WaitUntil returns as soon as it has
// checked its condition once against the empty list, or after its limit.
DebugCapture::DebugCapture(std::function<void(std::string_view)> observer) {
    os::SetDebugOutputCapture(std::move(observer));
}

DebugCapture::~DebugCapture() {
    // Installs an empty callback in place of the one that captured this, before the members it
    // uses are destroyed.
    os::SetDebugOutputCapture({});
}

std::vector<std::string> DebugCapture::Texts() const {
    std::lock_guard lock(m_mutex);
    // Returns a copy taken under the lock, so callers can walk it while more output arrives.
    return m_texts;
}

std::vector<WString> DebugCapture::ActivityLines() const {
    std::vector<WString> lines;
    // Works on one snapshot; text that arrives after it is not included.
    for (const std::string& text : Texts()) {
        if (std::optional<WString> line = ActivityLine(text)) {
            lines.push_back(std::move(*line));
        }
    }
    return lines;
}

bool DebugCapture::WaitUntil(const std::function<bool(const std::vector<std::string>&)>& done,
                             std::chrono::milliseconds limit) {
    std::unique_lock lock(m_mutex);
    // The predicate is checked before the first wait and after each wake, so a condition that
    // already holds returns true at once. `done` runs with m_mutex held, so it must not call
    // Texts() or ActivityLines().
    return m_changed.wait_for(lock, limit, [&] { return done(m_texts); });
}
#endif

} // namespace pondwick::test
