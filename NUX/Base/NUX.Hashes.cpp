#include "NUX/Base/NUX.Hashes.h"

#include <algorithm>
#include <cstring>

#include <openssl/err.h>
#include <openssl/evp.h>

#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "platform/os/Locale.h"
#include "platform/rtl/Exceptions.h"

namespace {

// --- CRC-32 ---------------------------------------------------------------

constexpr Cardinal CRC32Polynomial = 0x04C11DB7;

// Table k gives the effect of a byte followed by k zero bytes, so eight bytes
// are folded in per step (slicing by 8); table 0 is the classic table.
using TCRC32Tables = std::array<TNUXHashCRC32::TTable, 8>;

constexpr TCRC32Tables MakeCRC32Tables()
{
    TCRC32Tables tables{};
    for (Cardinal i = 0; i < 256; ++i) {
        Cardinal crc = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000 ? crc << 1 ^ CRC32Polynomial : crc << 1;
        tables[0][i] = crc;
    }
    for (size_t k = 1; k < tables.size(); ++k)
        for (size_t i = 0; i < 256; ++i)
            tables[k][i] = tables[k - 1][i] << 8 ^ tables[0][tables[k - 1][i] >> 24];
    return tables;
}

constexpr TCRC32Tables CRC32Tables = MakeCRC32Tables();
static_assert(CRC32Tables[0][1] == CRC32Polynomial);

inline Cardinal LoadBigEndian32(const Byte* p)
{
    Cardinal value;
    std::memcpy(&value, p, 4);
    return __builtin_bswap32(value);
}

Cardinal CRC32Bytes(Cardinal crc, const Byte* p, size_t count, const Cardinal* table)
{
    for (size_t i = 0; i < count; ++i)
        crc = table[(crc >> 24) ^ p[i]] ^ crc << 8;
    return crc;
}

Cardinal CRC32Sliced(Cardinal crc, const Byte* p, size_t count)
{
    const TCRC32Tables& t = CRC32Tables;
    for (; count >= 8; count -= 8, p += 8) {
        Cardinal a = crc ^ LoadBigEndian32(p);
        Cardinal b = LoadBigEndian32(p + 4);
        crc = t[7][a >> 24] ^ t[6][a >> 16 & 0xFF] ^ t[5][a >> 8 & 0xFF] ^ t[4][a & 0xFF] ^ t[3][b >> 24] ^
              t[2][b >> 16 & 0xFF] ^ t[1][b >> 8 & 0xFF] ^ t[0][b & 0xFF];
    }
    return CRC32Bytes(crc, p, count, t[0].data());
}

// --- lookup3 --------------------------------------------------------------

inline Cardinal Rot(Cardinal x, int k) { return x << k | x >> (32 - k); }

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
    if (count > 0 && EVP_DigestUpdate(state->Context, data, size_t(count)) != 1)
        RaiseCryptoError("Hashing");
}

TBytes CryptoHashFinish(TNUXCryptoHashState& state)
{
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
    if (EVP_DigestInit_ex(state->Context, EVP_MD_CTX_get0_md(state->Context), nullptr) != 1)
        RaiseCryptoError("Restarting a digest");
}

UnicodeString LowerHex(const TBytes& bytes)
{
    static constexpr char16_t digits[] = u"0123456789abcdef";
    UnicodeString text(bytes.size() * 2, u'\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 15];
    }
    return text;
}

} // namespace detail

// --- TNUXHashCRC32 --------------------------------------------------------

const TNUXHashCRC32::TTable& TNUXHashCRC32::DefaultTable() { return CRC32Tables[0]; }

void TNUXHashCRC32::UpdateCore(Cardinal& accumulator, const void* data, const Cardinal* table, NativeInt count)
{
    if (count <= 0)
        return;
    auto* bytes = static_cast<const Byte*>(data);
    if (!table || table == CRC32Tables[0].data())
        accumulator = CRC32Sliced(accumulator, bytes, size_t(count));
    else
        accumulator = CRC32Bytes(accumulator, bytes, size_t(count), table);
}

// --- Bob Jenkins ----------------------------------------------------------

Cardinal BobJenkinsHash(const void* data, size_t count, Cardinal initval)
{
    auto* k = static_cast<const Byte*>(data);
    Cardinal a, b, c;
    a = b = c = 0xDEADBEEF + Cardinal(count) + initval;
    for (; count > 12; count -= 12, k += 12) {
        a += LoadLittleEndian32(k);
        b += LoadLittleEndian32(k + 4);
        c += LoadLittleEndian32(k + 8);
        Mix(a, b, c);
    }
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
    TBytes bytes = detail::CryptoHashFinish(state);
    if (bytes.size() != digest.size())
        throw EAssertionFailed(SAssertionFailed);
    std::memcpy(digest.data(), bytes.data(), digest.size());
}

// --- ElfHash --------------------------------------------------------------

Cardinal ElfHash(const char16_t* chars, Integer length, bool ignoreCase)
{
    char16_t folded[64];
    if (ignoreCase) {
        length = std::min<Integer>(length, 64);
        if (length > 0)
            std::memcpy(folded, chars, size_t(length) * 2);
        CharUpperBuff(folded, size_t(std::max<Integer>(length, 0)));
        chars = folded;
    }
    Cardinal h = 0;
    for (Integer i = 0; i < length; ++i) {
        h = (h << 4) + chars[i];
        Cardinal g = h & 0xF0000000;
        if (g)
            h ^= g >> 24;
        h &= ~g;
    }
    return h;
}
