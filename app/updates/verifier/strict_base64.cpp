/*
 * Implements both canonical decoders over shared table-driven code. makeAlphabet maps each of the
 * 256 byte values to a symbol value, and decodeSymbols turns unpadded symbols into bytes.
 * decodeBase64 checks and strips the padding before calling it. decodeBase64Url passes its text
 * straight through, so any '=' there is an invalid symbol.
 */
#include "app/updates/verifier/strict_base64.h"

#include <array>

namespace tovask::updates::verifier {
namespace {

using Alphabet = std::array<signed char, 256>;

constexpr Alphabet makeAlphabet(char c62, char c63) {
    Alphabet table{};
    // Every byte not set below stays -1 and is refused.
    for (auto& entry : table) entry = -1;
    for (int i = 0; i < 26; ++i) {
        table['A' + i] = static_cast<signed char>(i);
        table['a' + i] = static_cast<signed char>(26 + i);
    }
    for (int i = 0; i < 10; ++i) table['0' + i] = static_cast<signed char>(52 + i);
    table[static_cast<unsigned char>(c62)] = 62;
    table[static_cast<unsigned char>(c63)] = 63;
    return table;
}

constexpr Alphabet kStandard = makeAlphabet('+', '/');
constexpr Alphabet kUrlSafe = makeAlphabet('-', '_');

// Decodes symbols without padding; a final partial group must leave its unused bits zero.
std::optional<std::string> decodeSymbols(std::string_view text, const Alphabet& alphabet) {
    // A single leftover symbol carries only 6 bits, too few to end a byte.
    if (text.size() % 4 == 1) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3 + 2);
    unsigned int buffer = 0;
    int bits = 0;
    for (char c : text) {
        const int value = alphabet[static_cast<unsigned char>(c)];
        if (value < 0) return std::nullopt;
        // Only the low bits not yet written out matter, so bits shifted out of the top of buffer
        // play no part.
        buffer = (buffer << 6) | static_cast<unsigned int>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    // "QQ" gives the byte 0x41 with its last 4 bits zero and passes; "QR" leaves 1 in those bits
    // and is refused.
    if ((buffer & ((1u << bits) - 1)) != 0) return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::string> decodeBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    while (padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
    if (padding > 2) return std::nullopt;
    return decodeSymbols(text.substr(0, text.size() - padding), kStandard);
}

std::optional<std::string> decodeBase64Url(std::string_view text) {
    return decodeSymbols(text, kUrlSafe);
}

}  // namespace tovask::updates::verifier
