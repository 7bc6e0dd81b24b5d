#pragma once
// "prvPlayingFileInfo": the playing track's information, plus live lyrics
// that follow the playing position, the waveform, the running-line text,
// the playing time code and five user templates as macros, and the core
// event 8212 whenever the track's information or album art changes.
#include <array>

#include "SkinEngine/Providers/PYX.Providers.FileInfo.h"
#include "SkinEngine/Providers/PYX.Providers.PlayingFileInfo.Waveform.h"

inline constexpr Cardinal ORVO_EVENT_POSITION_CHANGED_EX = 8213;
inline constexpr Cardinal ORVO_EVENT_PLAYING_FILE_INFO_CHANGED = 8212;
inline constexpr const char16_t* SPlayerConfigSection = u"Player";

class TPYXProviderPlayingFileInfo;

// The current lyrics line; -1 when none.
class TPYXProviderPlayingFileInfoLyricsController : public TPYXProviderPlayingFileInfoCustomPersistent {
    DECLARE_CLASS(TPYXProviderPlayingFileInfoLyricsController, TPYXProviderPlayingFileInfoCustomPersistent)
public:
    using TPYXProviderPlayingFileInfoCustomPersistent::TPYXProviderPlayingFileInfoCustomPersistent;

    void Reset() { SetCurrentRow(-1); }
    // The line whose time span holds the position (seconds).
    void UpdateTimestamp(Double APosition);
    Integer CurrentRow() const { return FCurrentRow; }
    // Clamped to the lines there are; a change notifies both lyrics pins.
    void SetCurrentRow(Integer ARow);

private:
    TKUBSubTitles* Lyrics() const;

    Integer FCurrentRow = -1;
};

class TPYXProviderPlayingFileInfoCustomLyricsService : public TPYXBindingProviderCustomService,
                                                       public virtual IPYXBindingServiceDataTextEx,
                                                       public virtual IPYXBindingServiceDataText,
                                                       public virtual IPYXBindingServiceAccessibility {
    DECLARE_CLASS(TPYXProviderPlayingFileInfoCustomLyricsService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;

    void DataGetAsText(UnicodeString& AText) override { DataGetAsTextEx({}, AText); }
    void DataGetAsTextEx(const UnicodeString& AFormatLine, UnicodeString& AText) override;

    Integer CurrentRow() const;
    TKUBSubTitles* Lyrics() const;

protected:
    virtual UnicodeString GetText(const UnicodeString& AFormatLine) = 0;
    // Every "%v" of the format line replaced by the text; the text itself
    // without a format line.
    static UnicodeString FormatLine(const UnicodeString& AFormatLine, const UnicodeString& AText);
    TPYXProviderPlayingFileInfo* Provider() const;
};

// Every line followed by CR LF; U+200B marks the current line, or the start
// when no line is current.
class TPYXProviderPlayingFileInfoLyrics : public TPYXProviderPlayingFileInfoCustomLyricsService {
    DECLARE_CLASS(TPYXProviderPlayingFileInfoLyrics, TPYXProviderPlayingFileInfoCustomLyricsService)
public:
    using TPYXProviderPlayingFileInfoCustomLyricsService::TPYXProviderPlayingFileInfoCustomLyricsService;
    bool IsAccessible() override;

protected:
    UnicodeString GetText(const UnicodeString& AFormatLine) override;
};

class TPYXProviderPlayingFileInfoLyricsCurrentLine : public TPYXProviderPlayingFileInfoCustomLyricsService {
    DECLARE_CLASS(TPYXProviderPlayingFileInfoLyricsCurrentLine, TPYXProviderPlayingFileInfoCustomLyricsService)
public:
    using TPYXProviderPlayingFileInfoCustomLyricsService::TPYXProviderPlayingFileInfoCustomLyricsService;
    bool IsAccessible() override;

protected:
    UnicodeString GetText(const UnicodeString& AFormatLine) override;
};

// The file-info macros, "TimeCode" and "UserTemplate1" to "UserTemplate5".
class TPYXProviderPlayingFileInfoFormatter : public TORVOFileInfoFormatter {
    DECLARE_CLASS(TPYXProviderPlayingFileInfoFormatter, TORVOFileInfoFormatter)
public:
    TPYXProviderPlayingFileInfoFormatter() = default;
    explicit TPYXProviderPlayingFileInfoFormatter(TPYXProviderPlayingFileInfo* AOwner) : FOwner(AOwner) {}

protected:
    void RegisterFunctions() override;

private:
    void MacroTimeCode(UnicodeString& AText);
    void MacroUserTemplate(Integer AIndex, UnicodeString& AText);
    void MacroUserTemplate1(UnicodeString& AText) { MacroUserTemplate(0, AText); }
    void MacroUserTemplate2(UnicodeString& AText) { MacroUserTemplate(1, AText); }
    void MacroUserTemplate3(UnicodeString& AText) { MacroUserTemplate(2, AText); }
    void MacroUserTemplate4(UnicodeString& AText) { MacroUserTemplate(3, AText); }
    void MacroUserTemplate5(UnicodeString& AText) { MacroUserTemplate(4, AText); }

    TPYXProviderPlayingFileInfo* FOwner = nullptr;
};

class TPYXProviderPlayingFileInfo : public TPYXProviderFileInfo {
    DECLARE_CLASS(TPYXProviderPlayingFileInfo, TPYXProviderFileInfo)
public:
    explicit TPYXProviderPlayingFileInfo(TComponent* AOwner);
    ~TPYXProviderPlayingFileInfo() override;

    // Create and free the one instance, named "prvPlayingFileInfo".
    static void Register();
    static void Unregister();
    // Nil unless registered.
    static TPYXProviderPlayingFileInfo* Instance();

    const UnicodeString& GetTemplateUserDefined(Integer AIndex) const { return FTemplateUserDefined[size_t(AIndex)]; }
    // Bound texts read again; no event 8212.
    void SetTemplateUserDefined(Integer AIndex, const UnicodeString& AValue);
    const UnicodeString& TemplateRunningLine() const { return FTemplateRunningLine; }
    void SetTemplateRunningLine(const UnicodeString& AValue);
    const UnicodeString& TemplateRunningLineRadio() const { return FTemplateRunningLineRadio; }
    void SetTemplateRunningLineRadio(const UnicodeString& AValue);
    TPYXProviderPlayingFileInfoLyricsController* LyricsController() const { return FLyricsController; }
    TPYXProviderPlayingFileInfoWaveform* Waveform() const { return FWaveform; }

    UnicodeString AppBarTrackTitle();
    void ConfigLoad(TNUXIniFile* AConfig);
    void ConfigSave(TNUXIniFile* AConfig);

    void LoadFileInfoFromTag(TKUBCustomFileInfo* AInfo) override;
    void LoadFileInfoFromTag(TKUBCustomFileInfo* AInfo, const UnicodeString& AFileFormat, bool ASuppressNotifications,
                             Integer AFileIndex);
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override;

    // The template the running line uses for the current file.
    const UnicodeString& RunningLineTemplate() const;

protected:
    TORVOFileInfoFormatter* CreateFormatter() override;
    void CoverArtChanged() override;
    void FileInfoChanged() override;
    void FileMarkChanged() override;
    void FileInfoTextChanged() override;

private:
    void UpdateRunningLine();
    void SendChangeNotify();

    Integer FLockChangeNotify = 0;
    std::array<UnicodeString, 5> FTemplateUserDefined;
    UnicodeString FTemplateRunningLine;
    UnicodeString FTemplateRunningLineRadio;
    TPYXProviderPlayingFileInfoLyricsController* FLyricsController;
    TPYXProviderPlayingFileInfoWaveform* FWaveform;
};

// Start-up creates the playing provider; shutdown frees it.
extern const TUnit PYXProvidersPlayingFileInfoUnit;
