#pragma once
// Hash functions behind one set of operations: CRC-32 (project files, the
// editor's modified state, Ogg pages), Bob Jenkins' lookup3 (string
// interning), MD5 (libcrypto), and the ELF hash of names.
//
// Hashes hold no instance data: every operation is static and works on a
// state that the caller holds. Stored files carry these values, so the
// parameters never change.
#include <array>
#include <memory>

#include "Common/Common.Hashes.h"
#include "NUX/Base/NUX.Classes.h"
#include "platform/classes/Stream.h"
#include "platform/os/Encoding.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Variant.h"

namespace detail {
std::unique_ptr<TStream> OpenFileForHashing(const UnicodeString& fileName);
} // namespace detail

// The forms that every hash offers, built on the hash's own Initialize,
// Update (state, data, count) and Finalize (state, Variant). `State` is the
// hash's state type.
template <class THash, class State>
class TNUXHash {
public:
    TNUXHash() = delete;

    static Variant Calculate(const void* data, NativeInt count)
    {
        return Run([&](State& state) { THash::Update(state, data, count); });
    }
    static Variant Calculate(const TBytes& bytes)
    {
        return Run([&](State& state) { Update(state, bytes); });
    }
    // Its raw bytes.
    static Variant Calculate(const RawByteString& bytes)
    {
        return Run([&](State& state) { Update(state, bytes); });
    }
    // Its UTF-8 bytes.
    static Variant Calculate(std::u16string_view s)
    {
        return Run([&](State& state) { Update(state, s); });
    }
    // Its bytes in `encoding`; with nullptr its UTF-16 little-endian code units.
    static Variant Calculate(std::u16string_view s, TEncoding* encoding)
    {
        return Run([&](State& state) { Update(state, s, encoding); });
    }
    static Variant Calculate(TStream* stream, const TNUXProgressEvent& onProgress = {})
    {
        return Run([&](State& state) { Update(state, stream, onProgress); });
    }
    static Variant CalculateFromFile(const UnicodeString& fileName, const TNUXProgressEvent& onProgress = {})
    {
        return Run([&](State& state) { UpdateFromFile(state, fileName, onProgress); });
    }

    // Empty arrays and texts add nothing.
    static void Update(State& state, const TBytes& bytes)
    {
        if (!bytes.empty())
            THash::Update(state, bytes.data(), NativeInt(bytes.size()));
    }
    static void Update(State& state, const RawByteString& bytes)
    {
        if (!bytes.empty())
            THash::Update(state, bytes.data(), NativeInt(bytes.size()));
    }
    static void Update(State& state, std::u16string_view s)
    {
        if (!s.empty())
            Update(state, StringToUtf8(s));
    }
    static void Update(State& state, std::u16string_view s, TEncoding* encoding)
    {
        if (s.empty())
            return;
        if (encoding)
            Update(state, encoding->GetBytes(s));
        else
            THash::Update(state, s.data(), NativeInt(s.size() * 2));
    }
    // From the stream's position in blocks of 256 bytes, reporting progress
    // (sender nil) after each. A short block ends it, so a position at or
    // past the end still makes one empty step and one report.
    static void Update(State& state, TStream* stream, const TNUXProgressEvent& onProgress = {})
    {
        Byte block[256];
        Int64 size = stream->Size();
        while (true) {
            Int64 count = stream->Read(block, sizeof block);
            THash::Update(state, block, NativeInt(count));
            Int64 position = stream->Position();
            CallProgressEvent(nullptr, onProgress, position, size);
            if (count < Int64(sizeof block) || position >= size)
                return;
        }
    }
    // Opens the file for shared reading; EFOpenError when it cannot be opened.
    static void UpdateFromFile(State& state, const UnicodeString& fileName, const TNUXProgressEvent& onProgress = {})
    {
        std::unique_ptr<TStream> stream = detail::OpenFileForHashing(fileName);
        Update(state, stream.get(), onProgress);
    }

    // Starts over: the state is finalized into a discarded result and
    // initialized afresh.
    static void Reset(State& state)
    {
        Variant discarded;
        THash::Finalize(state, discarded);
        THash::Initialize(state);
    }

private:
    template <class Updater>
    static Variant Run(Updater update)
    {
        State state;
        THash::Initialize(state);
        update(state);
        Variant result;
        THash::Finalize(state, result);
        return result;
    }
};

// Hashes whose state is the 32-bit value itself; the result is that value as
// a signed 32-bit integer.
template <class THash>
class TNUXHash32Bit : public TNUXHash<THash, Cardinal> {
public:
    using TState = Cardinal;
    static void Initialize(TState& state) { state = 0; }
    static void Initialize(TState& state, Cardinal base) { state = base; }
    static void Finalize(TState& state, Variant& result) { result = Integer(state); }
};

// lookup3's hashlittle of `count` bytes with `initval`.
Cardinal BobJenkinsHash(const void* data, size_t count, Cardinal initval);

// Every update is one lookup3 hash of its block with the state as the initial
// value, so results depend on how the data is split into updates.
class TNUXHashBobJenkins : public TNUXHash32Bit<TNUXHashBobJenkins> {
public:
    using TNUXHash::Update;
    static void Update(TState& state, const void* data, NativeInt count)
    {
        state = BobJenkinsHash(data, count > 0 ? size_t(count) : 0, state);
    }
};

struct TNUXHashCRC32State {
    Cardinal Value = 0;
    const Cardinal* Table = nullptr;
};

// Polynomial 04C11DB7, most significant bit first, initial value 0 and no
// final XOR: "123456789" gives 89A1897F. The result is an unsigned variant.
class TNUXHashCRC32 : public TNUXHash<TNUXHashCRC32, TNUXHashCRC32State> {
public:
    using TState = TNUXHashCRC32State;
    using TTable = TCRC32Table;

    static const TTable& DefaultTable();

    static void Initialize(TState& state) { Initialize(state, 0); }
    // Starts from `base` with the given table (nullptr: the built-in one).
    static void Initialize(TState& state, Cardinal base, const Cardinal* table = nullptr)
    {
        state.Value = base;
        state.Table = table ? table : DefaultTable().data();
    }
    using TNUXHash::Update;
    static void Update(TState& state, const void* data, NativeInt count)
    {
        UpdateCore(state.Value, data, state.Table, count);
    }
    static void Finalize(TState& state, Variant& result) { result = state.Value; }
    static void UpdateCore(Cardinal& accumulator, const void* data, const Cardinal* table, NativeInt count);
};

// The state of a libcrypto digest; freed with the state.
struct TNUXCryptoHashContext;
struct TNUXCryptoHashContextFree {
    void operator()(TNUXCryptoHashContext* context) const noexcept;
};
using TNUXCryptoHashState = std::unique_ptr<TNUXCryptoHashContext, TNUXCryptoHashContextFree>;

namespace detail {
// Failures raise EOSError with the library's message.
TNUXCryptoHashState CryptoHashCreate(const char* algorithm);
void CryptoHashUpdate(TNUXCryptoHashState& state, const void* data, NativeInt count);
// Frees the state, also when finishing fails.
TBytes CryptoHashFinish(TNUXCryptoHashState& state);
void CryptoHashReset(TNUXCryptoHashState& state);
UnicodeString LowerHex(const TBytes& bytes);
} // namespace detail

// Digests of libcrypto, named by the hash's AlgorithmName(). The variant
// result is the digest in lower-case hexadecimal.
template <class THash>
class TNUXHashCryptoApiBased : public TNUXHash<THash, TNUXCryptoHashState> {
public:
    using TState = TNUXCryptoHashState;
    static void Initialize(TState& state) { state = detail::CryptoHashCreate(THash::AlgorithmName()); }
    static void Update(TState& state, const void* data, NativeInt count)
    {
        detail::CryptoHashUpdate(state, data, count);
    }
    using TNUXHash<THash, TNUXCryptoHashState>::Update;
    static void Finalize(TState& state, TBytes& digest) { digest = detail::CryptoHashFinish(state); }
    static void Finalize(TState& state, Variant& result) { result = detail::LowerHex(detail::CryptoHashFinish(state)); }
    // Starts the same algorithm afresh on the same state.
    static void Reset(TState& state) { detail::CryptoHashReset(state); }
    static void FreeState(TState& state) { state.reset(); }
};

class TNUXHashMD5 : public TNUXHashCryptoApiBased<TNUXHashMD5> {
public:
    using TDigest = std::array<Byte, 16>;
    static const char* AlgorithmName() { return "MD5"; }
    using TNUXHashCryptoApiBased::Finalize;
    // A digest of another size raises EAssertionFailed.
    static void Finalize(TState& state, TDigest& digest);
};
