// Splitting a command line into a program name and arguments. Only portable code lives here.
#include "platform/process/process.h"

namespace pondwick::process {

namespace {

bool IsBlank(WCHAR c) {
    return c == TEXT(' ') || c == TEXT('\t');
}

} // namespace

// Leading blanks are skipped, and a line of only blanks gives no words. The first word is the
// program name; the rest are arguments split on spaces and tabs outside quotes.
std::vector<WString> SplitCommandLine(WStringView line) {
    std::vector<WString> words;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n && IsBlank(line[i])) {
        ++i;
    }
    if (i == n) {
        return words;
    }

    // The program name knows no escapes: a path may end in a backslash.
    WString program;
    bool quoted = false;
    // In the name, quotes only switch whether blanks end it, and are dropped. For example, "C:\a
    // b\"x gives C:\a b\x.
    for (; i < n && (quoted || !IsBlank(line[i])); ++i) {
        if (line[i] == TEXT('"')) {
            quoted = !quoted;
        } else {
            program += line[i];
        }
    }
    words.push_back(std::move(program));

    for (;;) {
        while (i < n && IsBlank(line[i])) {
            ++i;
        }
        if (i == n) {
            break;
        }
        WString word;
        quoted = false;
        while (i < n && (quoted || !IsBlank(line[i]))) {
            // A run of backslashes matters only before a quote. 2n of them give n backslashes and
            // the quote still switches quoting; 2n+1 give n backslashes and a literal quote, so
            // \\\" gives \". Anywhere else they are copied as they are.
            if (line[i] == TEXT('\\')) {
                std::size_t backslashes = 0;
                while (i < n && line[i] == TEXT('\\')) {
                    ++backslashes;
                    ++i;
                }
                if (i < n && line[i] == TEXT('"')) {
                    word.append(backslashes / 2, TEXT('\\'));
                    if (backslashes % 2 == 1) {
                        word += TEXT('"');
                        ++i;
                    }
                } else {
                    word.append(backslashes, TEXT('\\'));
                }
            } else if (line[i] == TEXT('"')) {
                // Inside quotes, a doubled quote gives one literal quote and quoting stays on, so
                // "a""b" gives a"b.
                if (quoted && i + 1 < n && line[i + 1] == TEXT('"')) {
                    word += TEXT('"');
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                word += line[i++];
            }
        }
        // The word is pushed even when nothing was added to it, so "" alone gives an empty
        // argument.
        words.push_back(std::move(word));
    }
    return words;
}

} // namespace pondwick::process
