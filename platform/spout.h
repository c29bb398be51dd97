#pragma once

// The Spout library ("SpoutLibrary.dll"), loaded by path at run time on every
// system. Four entries are bound by name: the plain function "GetSpout" and
// three public non-virtual members of its Spout class, under the names the
// 64-bit Microsoft compiler gives them. GetSpout returns the library's object;
// the concrete Spout object is the second pointer-sized field of it, and the
// members are called with it as the hidden first argument. On Linux a stand-in
// library with the same entry points is built in tools/spout_stub. ELF linkers
// read '@' in a symbol name as a version marker, so there the names carry '$'
// in place of every '@' (spoutElfSymbolName).

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/dynamic_library.h"

namespace platform {

inline constexpr char kSpoutGetSpoutSymbol[] = "GetSpout";
inline constexpr char kSpoutGetSenderCountSymbol[] = "?GetSenderCount@Spout@@QEAAHXZ";
inline constexpr char kSpoutGetSenderSymbol[] = "?GetSender@Spout@@QEAA_NHPEADH@Z";
inline constexpr char kSpoutGetSenderInfoSymbol[] = "?GetSenderInfo@Spout@@QEAA_NPEBDAEAI1AEAPEAXAEAK@Z";

std::string spoutElfSymbolName(const char* decorated);

// The member signatures as plain functions (the object first). The format is
// an `unsigned long`, 32 bits wide on Windows.
using SpoutGetSpoutFn = void* (*)();
using SpoutGetSenderCountFn = int (*)(void* spout);
using SpoutGetSenderFn = bool (*)(void* spout, int index, char* name, int size);
using SpoutGetSenderInfoFn = bool (*)(void* spout, const char* name, unsigned int& width, unsigned int& height,
                                      void*& shareHandle, uint32_t& format);

class SpoutLibrary {
public:
    SpoutLibrary() noexcept = default;
    SpoutLibrary(SpoutLibrary&&) noexcept = default;
    SpoutLibrary& operator=(SpoutLibrary&&) noexcept = default;

    // Loads the library (its own folder searched for its dependencies), binds
    // the four entries, calls GetSpout and takes the concrete object. Any
    // failure gives an invalid binding; `error` (optional) says which step.
    static SpoutLibrary load(const std::filesystem::path& path, std::string* error = nullptr);

    bool valid() const noexcept { return m_spout != nullptr; }
    explicit operator bool() const noexcept { return valid(); }
    void unload() noexcept;

    int senderCount() const;
    bool sender(int index, char* name, int size) const;
    bool senderInfo(const char* name, unsigned int& width, unsigned int& height, void*& shareHandle,
                    uint32_t& format) const;

private:
    DynamicLibrary m_library;
    void* m_spout = nullptr;
    SpoutGetSenderCountFn m_getSenderCount = nullptr;
    SpoutGetSenderFn m_getSender = nullptr;
    SpoutGetSenderInfoFn m_getSenderInfo = nullptr;
};

}  // namespace platform
