/*
 * Computes lookup3 hashes in plain arithmetic, hands CRC-32 to a shared table routine and runs
 * libcrypto digests behind an owning state. A digest state is created by algorithm name, fed by
 * updates and then finished, which leaves the caller's state empty. A reset is for a state not yet
 * finished. Failures detected in libcrypto calls become exceptions through RaiseCryptoError.
 */
#include "NUX/Base/NUX.Hashes.h"

#include <cstring>

#include <openssl/err.h>
#include <openssl/evp.h>

#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "platform/rtl/Exceptions.h"

namespace {

// --- lookup3 --------------------------------------------------------------

inline Cardinal Rot(Cardinal x, int k) { return x << k | x >> (32 - k); }

// Each step can be undone, so mixing a block loses nothing of the 96 bits held in a, b and c.
inline void Mix(Cardinal& a, Cardinal& b, Cardinal& c)
{
    a -= c; a ^= Rot(c, 4);  c += b;
    b -= a; b ^= Rot(a, 6);  a += c;
    c -= b; c ^= Rot(b, 8);  b += a;
    a -= c; a ^= Rot(c, 16); c += b;
    b -= a; b ^= Rot(a, 19); a += c;
    c -= b; c ^= Rot(b, 4);  b += a;
}

inline void Final(Cardinal& a, Cardinal& b, Cardinal& c)
{
    c ^= b; c -= Rot(b, 14);
    a ^= c; a -= Rot(c, 11);
    b ^= a; b -= Rot(a, 25);
    c ^= b; c -= Rot(b, 16);
    a ^= c; a -= Rot(c, 4);
    b ^= a; b -= Rot(a, 14);
    c ^= b; c -= Rot(b, 24);
}

inline Cardinal LoadLittleEndian32(const Byte* p)
{
    Cardinal value;
    std::memcpy(&value, p, 4);
    return value;
}

// --- libcrypto ------------------------------------------------------------

[[noreturn]] void RaiseCryptoError(const char* what)
{
    // Takes the oldest queued error; the rest are cleared below so that a later failure cannot
    // report a stale one. With an empty queue the message is just the text passed in.
    unsigned long code = ERR_get_error();
    char text[256] = {};
    if (code)
        ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    UnicodeString message = AsciiToString(what);
    if (text[0])
        message += u": " + Utf8ToString(text);
    throw EOSError(message, Integer(code));
}

} // namespace

struct TNUXCryptoHashContext {
    EVP_MD_CTX* Context;
};

void TNUXCryptoHashContextFree::operator()(TNUXCryptoHashContext* context) const noexcept
{
    EVP_MD_CTX_free(context->Context);
    delete context;
}

namespace detail {

std::unique_ptr<TStream> OpenFileForHashing(const UnicodeString& fileName)
{
    return std::unique_ptr<TStream>(New<TNUXFileStream>(fileName, fmOpenRead | fmShareDenyNone));
}

TNUXCryptoHashState CryptoHashCreate(const char* algorithm)
{
    // Owned from the start, so the throws below free the context.
    TNUXCryptoHashState state(new TNUXCryptoHashContext{EVP_MD_CTX_new()});
    if (!state->Context)
        RaiseCryptoError("Creating a digest");
    const EVP_MD* md = EVP_get_digestbyname(algorithm);
    if (!md)
        RaiseCryptoError((std::string("Unknown digest ") + algorithm).c_str());
    if (EVP_DigestInit_ex(state->Context, md, nullptr) != 1)
        RaiseCryptoError("Starting a digest");
    return state;
}

void CryptoHashUpdate(TNUXCryptoHashState& state, const void* data, NativeInt count)
{
    // A count of zero or less leaves the digest as it was.
    if (count > 0 && EVP_DigestUpdate(state->Context, data, size_t(count)) != 1)
        RaiseCryptoError("Hashing");
}

TBytes CryptoHashFinish(TNUXCryptoHashState& state)
{
    // Taking ownership frees the context on return and on a throw alike. The caller's state is
    // null afterwards and must be initialized before further use.
    TNUXCryptoHashState finished = std::move(state);
    TBytes digest(size_t(EVP_MD_CTX_get_size(finished->Context)), 0);
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(finished->Context, digest.data(), &size) != 1)
        RaiseCryptoError("Finishing a digest");
    digest.resize(size);
    return digest;
}

void CryptoHashReset(TNUXCryptoHashState& state)
{
    // The context still knows its algorithm, so no lookup by name is needed; the data hashed so
    // far is dropped.
    if (EVP_DigestInit_ex(state->Context, EVP_MD_CTX_get0_md(state->Context), nullptr) != 1)
        RaiseCryptoError("Restarting a digest");
}

UnicodeString LowerHex(const TBytes& bytes)
{
    static constexpr char16_t digits[] = u"0123456789abcdef";
    UnicodeString text(bytes.size() * 2, u'\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        // High four bits first: byte 0xA7 becomes "a7".
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 15];
    }
    return text;
}

} // namespace detail

// --- TNUXHashCRC32 --------------------------------------------------------

const TNUXHashCRC32::TTable& TNUXHashCRC32::DefaultTable() { return CRC32DefaultTable(); }

void TNUXHashCRC32::UpdateCore(Cardinal& accumulator, const void* data, const Cardinal* table, NativeInt count)
{
    if (count > 0)
        accumulator = UpdateCRC32(accumulator, data, size_t(count), table);
}

// --- Bob Jenkins ----------------------------------------------------------

Cardinal BobJenkinsHash(const void* data, size_t count, Cardinal initval)
{
    auto* k = static_cast<const Byte*>(data);
    Cardinal a, b, c;
    // The length is part of the seed, so inputs that differ only in trailing zero bytes start from
    // different values despite the zero padding below.
    a = b = c = 0xDEADBEEF + Cardinal(count) + initval;
    // Strictly more than 12, so a full last block is left for Final: 24 bytes make one Mix and a
    // 12-byte tail, 30 bytes two and a tail of 6.
    for (; count > 12; count -= 12, k += 12) {
        a += LoadLittleEndian32(k);
        b += LoadLittleEndian32(k + 4);
        c += LoadLittleEndian32(k + 8);
        Mix(a, b, c);
    }
    // Reached only for empty input, which returns the seed unmixed.
    if (count == 0)
        return c;
    // The last 1 to 12 bytes, as little-endian words padded with zeros.
    Byte tail[12] = {};
    std::memcpy(tail, k, count);
    a += LoadLittleEndian32(tail);
    b += LoadLittleEndian32(tail + 4);
    c += LoadLittleEndian32(tail + 8);
    Final(a, b, c);
    return c;
}

// --- TNUXHashMD5 ----------------------------------------------------------

void TNUXHashMD5::Finalize(TState& state, TDigest& digest)
{
    // The state is used up even when the size check then throws.
    TBytes bytes = detail::CryptoHashFinish(state);
    if (bytes.size() != digest.size())
        throw EAssertionFailed(SAssertionFailed);
    std::memcpy(digest.data(), bytes.data(), digest.size());
}
