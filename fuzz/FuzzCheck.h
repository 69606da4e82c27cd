// What every fuzz target shares: a property check that stops on the input which broke it.
#pragma once

#include <cstddef>
#include <cstdint>

// A broken property aborts at once, so that libFuzzer keeps the input and our driver reports it; the text of
// the condition says which property it was.
#define FUZZ_CHECK(condition)                                                                                \
    ((condition) ? static_cast<void>(0) : ::pondwick::fuzz::FailCheck(#condition, __FILE__, __LINE__))

namespace pondwick::fuzz {

[[noreturn]] void FailCheck(const char* condition, const char* file, int line);

} // namespace pondwick::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
