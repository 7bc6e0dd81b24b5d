/*
 * Bridges TStream objects and the IORVOStream interface in both directions: the adapters show a
 * TStream as an interface, and TORVOStreamWrapper shows an interface as a TStream. Each adapter
 * class names the stream classes it accepts; AfterConstruction enforces this, and the later static
 * casts to the concrete class rely on it. Adapter calls that return a number report an exception
 * as -1, and the read-only flag given at construction decides whether writing and resizing are
 * possible.
 */
#include <algorithm>
#include <cerrno>
#include <limits>

#include "Core/ORVO.Core.Services.Adapters.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"

IMPLEMENT_CLASS(TORVOStreamAdapter, [](TClassBuilder<TORVOStreamAdapter>& c) { c.Implements<IORVOStream>(); })
IMPLEMENT_CLASS(TORVOMemoryStreamAdapter, [](TClassBuilder<TORVOMemoryStreamAdapter>& c) {
    c.Implements<IORVOStream>();
    c.Implements<IORVOMemoryStream>();
})
IMPLEMENT_CLASS(TORVOFileStreamAdapter, [](TClassBuilder<TORVOFileStreamAdapter>& c) {
    c.Implements<IORVOStream>();
    c.Implements<IORVOFileStream>();
})
IMPLEMENT_CLASS(TORVOFileStreamAdapterEx)
IMPLEMENT_CLASS(TORVOStreamWrapper)

namespace {
// Only a mode that creates or asks for write access may write.
bool IsReadOnlyMode(Word AMode) { return AMode != fmCreate && (AMode & 3) == fmOpenRead; }

// Opened outside the constructors' initializers: g++ does not free an object
// whose constructor throws inside a new-expression there.
template <class T>
TStream* OpenStream(const UnicodeString& AFileName, Word AMode)
{
    return new T(AFileName, AMode);
}
} // namespace

// --- TORVOStreamAdapter --------------------------------------------------------

TORVOStreamAdapter::TORVOStreamAdapter(TStream* AStream, TStreamOwnership AOwnership, bool AReadOnly)
    : FOwnership(AOwnership), FSource(AStream), FSourceIsReadOnly(AReadOnly)
{
}

// Without soOwned the stream belongs to someone else and must outlive the adapter.
TORVOStreamAdapter::~TORVOStreamAdapter()
{
    if (FOwnership == soOwned)
        Free(FSource);
}

// The class check cannot move into the constructor: virtual calls there stop at the class under
// construction and would miss a descendant's IsStreamClassSupported.
void TORVOStreamAdapter::AfterConstruction()
{
    if (!FSource || !IsStreamClassSupported(FSource->ClassType())) {
        // Cleared before raising so that the destructor does not free the rejected stream.
        FSource = nullptr;
        throw EStreamError(SUnsupportedStreamClass);
    }
    inherited::AfterConstruction();
}

Int64 TORVOStreamAdapter::GetSize()
{
    try {
        return FSource->GetSize();
    } catch (...) {
        return -1;
    }
}

HRESULT TORVOStreamAdapter::SetSize(Int64 ASize)
{
    if (FSourceIsReadOnly)
        return E_NOTIMPL;
    return Guarded([&] {
        FSource->SetSize(ASize);
        return S_OK;
    });
}

Int64 TORVOStreamAdapter::GetPosition()
{
    try {
        return FSource->Position();
    } catch (...) {
        return -1;
    }
}

HRESULT TORVOStreamAdapter::Seek(Int64 AOffset, Integer AMode)
{
    if (AMode < 0 || AMode > 2)
        return E_INVALIDARG;
    return Guarded([&] { return FSource->Seek(AOffset, TSeekOrigin(AMode)) == AOffset ? S_OK : E_FAIL; });
}

Integer TORVOStreamAdapter::Read(void* ABuffer, Integer ACount)
{
    // Tested before the buffer, so an empty read succeeds even with a nil buffer.
    if (ACount == 0)
        return 0;
    if (ACount < 0 || !ABuffer)
        return -1;
    try {
        return DoRead(ABuffer, ACount);
    } catch (...) {
        return -1;
    }
}

Integer TORVOStreamAdapter::DoRead(void* ABuffer, Integer ACount) { return Integer(FSource->Read(ABuffer, ACount)); }

HRESULT TORVOStreamAdapter::Write(const void* ABuffer, Integer ACount, Integer* AWritten)
{
    if (AWritten)
        *AWritten = 0;
    // Comes before the argument checks, so a read-only stream answers E_NOTIMPL whatever the
    // arguments.
    if (FSourceIsReadOnly)
        return E_NOTIMPL;
    if (ACount < 0 || (!ABuffer && ACount > 0))
        return E_INVALIDARG;
    return Guarded([&] {
        // A zero count never reaches the source, which is why a nil buffer is allowed with it. A
        // short write still returns S_OK, so callers have to compare AWritten with ACount.
        const Integer written = ACount ? Integer(FSource->Write(ABuffer, ACount)) : 0;
        if (AWritten)
            *AWritten = written;
        return S_OK;
    });
}

// --- TORVOMemoryStreamAdapter --------------------------------------------------

TORVOMemoryStreamAdapter::TORVOMemoryStreamAdapter() : TORVOStreamAdapter(new TMemoryStream, soOwned) {}

bool TORVOMemoryStreamAdapter::IsStreamClassSupported(TClass AClass)
{
    return AClass->InheritsFrom(TCustomMemoryStream::StaticClass());
}

// The cast holds because AfterConstruction admits only TCustomMemoryStream descendants.
void* TORVOMemoryStreamAdapter::GetData() { return static_cast<TCustomMemoryStream*>(FSource)->Memory(); }

// --- TORVOFileStreamAdapter ----------------------------------------------------

TORVOFileStreamAdapter::TORVOFileStreamAdapter(const UnicodeString& AFileName, Word AMode)
    : TORVOFileStreamAdapter(OpenStream<TFileStream>(AFileName, AMode), IsReadOnlyMode(AMode))
{
}

TORVOFileStreamAdapter::TORVOFileStreamAdapter(IORVOString* AFileName, Word AMode)
    : TORVOFileStreamAdapter(IORVOStringToString(AFileName), AMode)
{
}

bool TORVOFileStreamAdapter::IsStreamClassSupported(TClass AClass)
{
    return AClass->InheritsFrom(TFileStream::StaticClass());
}

UnicodeString TORVOFileStreamAdapter::StreamFileName() { return static_cast<TFileStream*>(FSource)->FileName(); }

// A plain file stream has no clipped range: the outputs, both optional here, become 0 and the
// result is E_FAIL.
HRESULT TORVOFileStreamAdapter::GetClipRange(Int64* AOffset, Int64* ASize)
{
    if (AOffset)
        *AOffset = 0;
    if (ASize)
        *ASize = 0;
    return E_FAIL;
}

HRESULT TORVOFileStreamAdapter::GetFileName(IORVOString** AFileName)
{
    if (!AFileName)
        return E_POINTER;
    *AFileName = nullptr;
    return Guarded([&] {
        *AFileName = ORVOString(StreamFileName()).Detach();
        return S_OK;
    });
}

// Tells a failed read from the end of the file, as both may deliver no bytes. In a 100-byte file,
// a read at position 100 returns 0, while one at 40 that delivers nothing and sets errno returns
// -1.
Integer TORVOFileStreamAdapter::DoRead(void* ABuffer, Integer ACount)
{
    // Successful calls need not reset errno, so an old value would otherwise make a later empty
    // read look like an error.
    errno = 0;
    const Integer count = Integer(FSource->Read(ABuffer, ACount));
    if (count <= 0 && errno != 0 && FSource->Position() < FSource->GetSize())
        return -1;
    return count;
}

// --- TORVOFileStreamAdapterEx --------------------------------------------------

TORVOFileStreamAdapterEx::TORVOFileStreamAdapterEx(TNUXFileStream* AStream, bool AReadOnly)
    : TORVOFileStreamAdapter(AStream, AReadOnly)
{
}

TORVOFileStreamAdapterEx::TORVOFileStreamAdapterEx(const UnicodeString& AFileName, Word AMode)
    : TORVOFileStreamAdapter(OpenStream<TNUXFileStream>(AFileName, AMode), IsReadOnlyMode(AMode))
{
}

// Changes together with StreamFileName below, whose cast is valid only for the classes accepted
// here.
bool TORVOFileStreamAdapterEx::IsStreamClassSupported(TClass AClass)
{
    return AClass->InheritsFrom(TNUXFileStream::StaticClass());
}

UnicodeString TORVOFileStreamAdapterEx::StreamFileName() { return static_cast<TNUXFileStream*>(FSource)->FileName(); }

HRESULT TORVOFileStreamAdapterEx::GetClipRange(Int64* AOffset, Int64* ASize)
{
    if (!AOffset || !ASize)
        return E_POINTER;
    *AOffset = 0;
    *ASize = 0;
    // Only a clipped stream has a range to report; for other file streams the outputs stay 0 and
    // the result is E_FAIL. Both pointers are required, unlike in the base class.
    auto* clipped = dynamic_cast<TNUXClippedFileStream*>(FSource);
    if (!clipped)
        return E_FAIL;
    *AOffset = clipped->Offset();
    *ASize = clipped->GetSize();
    return S_OK;
}

// --- TORVOStreamWrapper --------------------------------------------------------

namespace {
// The interface moves at most a 32-bit count per call.
Integer ClampCount(Int64 count) { return Integer(std::clamp<Int64>(count, 0, std::numeric_limits<Integer>::max())); }
} // namespace

// The interface's -1 for an error becomes 0, so the reader sees it as no data. A count of
// 3000000000 is cut to 2147483647, and the caller must ask again for the rest.
Int64 TORVOStreamWrapper::Read(void* buffer, Int64 count)
{
    const Integer done = FSource->Read(buffer, ClampCount(count));
    return done > 0 ? done : 0;
}

Int64 TORVOStreamWrapper::Write(const void* buffer, Int64 count)
{
    Integer written = 0;
    // A failing write counts as 0 bytes, even if the interface had stored a count.
    return Succeeded(FSource->Write(buffer, ClampCount(count), &written)) ? written : 0;
}

Int64 TORVOStreamWrapper::Seek(Int64 offset, TSeekOrigin origin)
{
    // The interface's Seek returns only a result code, while TStream needs the new position, so it
    // is read back. After a failed seek this gives wherever the stream really stands.
    FSource->Seek(offset, Integer(origin));
    return FSource->GetPosition();
}

Int64 TORVOStreamWrapper::GetSize() { return FSource->GetSize(); }

void TORVOStreamWrapper::SetSize(Int64 newSize)
{
    // SetSize has no return value, so an exception is the only way to pass on the interface's
    // failure, including E_NOTIMPL from a read-only adapter.
    if (Failed(FSource->SetSize(newSize)))
        throw EAbort(u"");
}
