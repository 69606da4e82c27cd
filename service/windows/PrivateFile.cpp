/*
 * Writes a text file safely against partial writes: it creates path + ".new" with no sharing,
 * writes all of the text, optionally flushes it to disk, closes it and moves it over path. Readers
 * therefore see either the old file or the whole new one. After the temporary file exists, every
 * failure deletes it through Fail and reports the step (Create, Write or Replace) with the Win32
 * error code.
 */
#include "service/PrivateFile.h"

#include "platform/os/codepage.h"

namespace pondwick::service {

namespace {

bool Fail(WriteFailure* failure, WriteFailure::Step step, DWORD code, const WString& temporary) {
    DeleteFileW(temporary.c_str());
    if (failure != nullptr) {
        *failure = WriteFailure{step, code};
    }
    return false;
}

} // namespace

bool WritePrivateFile(const std::string& path, std::string_view text, bool durable, WriteFailure* failure) {
    // The path arrives as UTF-8, and the wide calls need UTF-16.
    const WString temporary = os::Utf8ToUtf16(path + ".new");
    // In the user's own folder, which others cannot read; written whole, then moved over the old file.
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (failure != nullptr) {
            *failure = WriteFailure{WriteFailure::Step::Create, GetLastError()};
        }
        return false;
    }
    DWORD failed = ERROR_SUCCESS;
    std::size_t written = 0;
    // WriteFile may write less than it was asked to, so the loop resumes after the bytes already
    // written. A write of zero bytes counts as ERROR_WRITE_FAULT, so the loop cannot spin.
    while (failed == ERROR_SUCCESS && written < text.size()) {
        DWORD n = 0;
        if (!WriteFile(file, text.data() + written, static_cast<DWORD>(text.size() - written), &n, nullptr)) {
            failed = GetLastError();
        } else if (n == 0) {
            failed = ERROR_WRITE_FAULT;
        } else {
            written += n;
        }
    }
    if (failed == ERROR_SUCCESS && durable && !FlushFileBuffers(file)) {
        failed = GetLastError();
    }
    // The handle is closed even after a failed write. A close error is kept only when nothing
    // failed earlier, so the first error is the one reported.
    if (!CloseHandle(file) && failed == ERROR_SUCCESS) {
        failed = GetLastError();
    }
    if (failed != ERROR_SUCCESS) {
        return Fail(failure, WriteFailure::Step::Write, failed, temporary);
    }
    if (!MoveFileExW(temporary.c_str(), os::Utf8ToUtf16(path).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return Fail(failure, WriteFailure::Step::Replace, GetLastError(), temporary);
    }
    return true;
}

} // namespace pondwick::service
