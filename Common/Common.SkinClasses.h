#pragma once
// The class registries of skin formats and version converters, as both
// generations keep them: a format is the one instance of its class, a
// converter class is its two versions and how to make one for a skin.
#include <memory>
#include <utility>

// The one instance of a stateless format class.
template <class T>
const T* FormatClass()
{
    static const T format;
    return &format;
}

template <class TVersion, class TConverter, class TSkin>
struct TSkinConverterInfo {
    TVersion SourceVersion;
    TVersion TargetVersion;
    std::unique_ptr<TConverter> (*Create)(TSkin* skin);
};

// T has static SourceVersion() and TargetVersion() and is made for a skin.
template <class TInfo, class T, class TSkin>
const TInfo* SkinConverterClass()
{
    static const TInfo info{T::SourceVersion(), T::TargetVersion(),
                            [](TSkin* skin) -> decltype(std::declval<TInfo>().Create(nullptr)) { return std::make_unique<T>(skin); }};
    return &info;
}
