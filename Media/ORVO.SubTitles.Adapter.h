#pragma once
// The lyrics object of the plug-in interface: timed lyrics (TKUBSubTitles)
// as a property list of their tags, with their parts and the text formats
// reached through the interface's own operations.
#include "Core/KUB.SubTitles.h"
#include "Core/ORVO.Core.Services.Adapters.Classes.h"

// Format codes of the load and save operations.
inline constexpr Integer ORVOLyricsFormatTXT = 0;
inline constexpr Integer ORVOLyricsFormatLRC = 1;
inline constexpr Integer ORVOLyricsFormatSRT = 2;

// Property ids: 1 text, 2 type (1 plain, 2 synchronized), 3 lyricist,
// 4 offset in ms, 5 album, 6 title, 7 creator, 8 creator application,
// 9 its version.
struct IORVOLyrics : virtual IORVOPropertyList {
    DECLARE_INTERFACE(IORVOLyrics, IORVOPropertyList, "{4F52564F-4C79-7269-6373-000000000000}")
    virtual HRESULT Assign(IORVOLyrics* ASource) = 0;
    virtual HRESULT Clone(IORVOLyrics** ALyrics) = 0;
    // A nil text is empty.
    virtual HRESULT Add(Integer ATimeStart, Integer ATimeFinish, IORVOString* AText) = 0;
    virtual HRESULT Delete(Integer AIndex) = 0;
    // E_FAIL with index -1 when no part holds the time.
    virtual HRESULT Find(Integer ATime, Integer* AIndex, IORVOString** AText) = 0;
    virtual HRESULT Get(Integer AIndex, Integer* ATimeStart, Integer* ATimeFinish, IORVOString** AText) = 0;
    virtual HRESULT GetCount(Integer* ACount) = 0;
    // The format by the extension: ".lrc", ".srt", else plain text.
    virtual HRESULT LoadFromFile(IORVOString* AFileName) = 0;
    virtual HRESULT LoadFromStream(IORVOStream* AStream, Integer AFormat) = 0;
    virtual HRESULT LoadFromString(IORVOString* AText, Integer AFormat) = 0;
    virtual HRESULT SaveToFile(IORVOString* AFileName) = 0;
    // UTF-8 with its byte-order mark.
    virtual HRESULT SaveToStream(IORVOStream* AStream, Integer AFormat) = 0;
    virtual HRESULT SaveToString(IORVOString** AText, Integer AFormat) = 0;
};

// Thread-safe. The load and save operations other than the file ones pass
// a bad format code (EInvalidArgument) and stream errors to the caller.
class TORVOSubTitlesAdapter : public TORVOMappedObjectAdapter, public virtual IORVOLyrics {
    DECLARE_CLASS(TORVOSubTitlesAdapter, TORVOMappedObjectAdapter)
public:
    // Owns new, empty lyrics.
    TORVOSubTitlesAdapter();
    TORVOSubTitlesAdapter(TObject* AObject, TStreamOwnership AOwnership);
    void AfterConstruction() override;

    TKUBSubTitles* SubTitles() const { return static_cast<TKUBSubTitles*>(FObjectRef); }
    // Raises EInvalidArgument with the class name for an unknown code.
    static const TKUBSubTitlesFormat& FormatByCode(Integer AFormat);

    HRESULT Assign(IORVOLyrics* ASource) override;
    HRESULT Clone(IORVOLyrics** ALyrics) override;
    HRESULT Add(Integer ATimeStart, Integer ATimeFinish, IORVOString* AText) override;
    HRESULT Delete(Integer AIndex) override;
    HRESULT Find(Integer ATime, Integer* AIndex, IORVOString** AText) override;
    HRESULT Get(Integer AIndex, Integer* ATimeStart, Integer* ATimeFinish, IORVOString** AText) override;
    HRESULT GetCount(Integer* ACount) override;
    HRESULT LoadFromFile(IORVOString* AFileName) override;
    HRESULT LoadFromStream(IORVOStream* AStream, Integer AFormat) override;
    HRESULT LoadFromString(IORVOString* AText, Integer AFormat) override;
    HRESULT SaveToFile(IORVOString* AFileName) override;
    HRESULT SaveToStream(IORVOStream* AStream, Integer AFormat) override;
    HRESULT SaveToString(IORVOString** AText, Integer AFormat) override;

    // The mapped properties of the adapter itself.
    UnicodeString GetLyricsText();
    void SetLyricsText(UnicodeString AValue);
    Integer GetLyricsType();

protected:
    // A plain reference: subtitles take no part in object links; their
    // owner outlives the adapters it hands out.
    void BindObject(TObject* AObject) override { FObjectRef = AObject; }
    HRESULT DoReset() override;
    TComPtr<IUnknown> DoGetValueAsObject(Integer AID) override;
    void DoGetValueAsVariant(Integer AID, Variant& AValue, HRESULT& AResult) override;
    void DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult) override;
    void DoSetValueAsVariant(Integer AID, const Variant& AValue, HRESULT& AResult) override;

private:
    // Under the adapter's lock, like the property accesses.
    template <class F>
    HRESULT Locked(F&& AFunc);
};

// The subtitles behind a lyrics object: nil for nil; EInvalidCast for an
// object that is no adapter of subtitles.
TKUBSubTitles* ORVOLyricsToSubTitles(IUnknown* ALyrics);
