/*
 * Keeps the playing track's texts, lyrics row and waveform in step with the core. One instance,
 * made at unit start, takes new track data through LoadFileInfoFromTag and then rebuilds the
 * running line. Its change hooks pass the file name to the waveform, put the lyrics row back to
 * none and send the core event. Position messages move the lyrics row, and a row that stays the
 * same notifies nobody. The services registered in the constructor read this state on demand.
 * Silent updates share one counter, FLockChangeNotify, which must be raised while the change hooks
 * run.
 */
#include "SkinEngine/Providers/PYX.Providers.PlayingFileInfo.h"

#include <cmath>
#include <optional>

#include "Core/ORVO.Core.Messages.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "SkinEngine/Controls/PYX.Controls.RunningLine.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TPYXProviderPlayingFileInfoLyricsController)
IMPLEMENT_CLASS(TPYXProviderPlayingFileInfoCustomLyricsService,
                [](TClassBuilder<TPYXProviderPlayingFileInfoCustomLyricsService>& c) {
                    c.Implements<IPYXBindingServiceDataTextEx>();
                    c.Implements<IPYXBindingServiceDataText>();
                    c.Implements<IPYXBindingServiceAccessibility>();
                })
IMPLEMENT_CLASS(TPYXProviderPlayingFileInfoLyrics)
IMPLEMENT_CLASS(TPYXProviderPlayingFileInfoLyricsCurrentLine)
IMPLEMENT_CLASS(TPYXProviderPlayingFileInfoFormatter)
IMPLEMENT_CLASS(TPYXProviderPlayingFileInfo)

namespace {

// The playing position in seconds; the lyrics lookup multiplies it by 1000, and the time code
// macro formats it as it is.
constexpr Cardinal PlayingFileInfoPropPosition = 4113;
// A zero-width space, so the mark can stand in the lyrics text without being seen.
constexpr char16_t PlayingFileInfoLineMark = u'\u200B';

// The order is fixed: entry 0 is the default of UserTemplate1 and of the key FmtUserDefined0. In
// the fourth, artist "A" and album "B" give "A - B", while either one alone gives just its own
// name, because the dash needs both. In the fifth, %Char(44) writes the comma that would otherwise
// separate arguments of %IF.
const char16_t* const PlayingFileInfoUserTemplateDefaults[5] = {
    u"%IF(%Title,%Title,%FileName)",
    u"%Artist",
    u"%Album",
    u"%Artist%IF(%Artist,%IF(%Album, - ,),)%Album",
    u"%IF(%FileFormat,%FileFormat%Char(44) ,)%SampleRate, %BitRate, %BitDepth, %Channels",
};
constexpr const char16_t* PlayingFileInfoRunningLineDefault =
    u".:: %Duration :: %Artist - %Title :: %FileFormat :: %SampleRate, %BitRate, %FileSize ::.";
constexpr const char16_t* PlayingFileInfoRunningLineRadioDefault =
    u"[URL] %IF(%Artist,%Artist - %Title,%Title) <%SampleRate, %Channels, %BitRate>";

TPYXProviderPlayingFileInfo* GPlayingFileInfo = nullptr;

// Raises a counter for the life of the object, also when an exception passes.
struct TPlayingFileInfoLock {
    // A counter instead of a flag lets locks nest: an inner one that ends leaves the outer one in
    // force.
    explicit TPlayingFileInfoLock(Integer& ACounter) : Counter(ACounter) { ++Counter; }
    ~TPlayingFileInfoLock() { --Counter; }
    Integer& Counter;
};

} // namespace

// --- Lyrics controller ---------------------------------------------------------------

TKUBSubTitles* TPYXProviderPlayingFileInfoLyricsController::Lyrics() const
{
    return static_cast<TPYXProviderFileInfo*>(FOwner)->Lyrics();
}

void TPYXProviderPlayingFileInfoLyricsController::UpdateTimestamp(Double APosition)
{
    // Lyrics are searched in whole milliseconds, so 12.3456 s becomes 12346. Whatever Find returns
    // goes through the clamping in SetCurrentRow.
    SetCurrentRow(Lyrics()->Find(Integer(std::nearbyint(APosition * 1000))));
}

void TPYXProviderPlayingFileInfoLyricsController::SetCurrentRow(Integer ARow)
{
    const Integer count = Lyrics()->Count();
    // With 5 lines, -7 becomes -1 and 9 becomes 4. With no lines, row 0 also becomes -1, since
    // count - 1 is -1, so an empty text never has a current row.
    if (ARow < 0)
        ARow = -1;
    else if (ARow >= count - 1)
        ARow = count - 1;
    // Position messages can arrive many times within one line; leaving here keeps the bound texts
    // from being read again each time.
    if (ARow == FCurrentRow)
        return;
    // Stored before the notices, because the services read CurrentRow when a client asks for the
    // text.
    FCurrentRow = ARow;
    NotifyPin(u"LiveLyrics");
    NotifyPin(u"LiveLyricsCurrentLine");
}

// --- Lyrics services -----------------------------------------------------------------

TPYXProviderPlayingFileInfo* TPYXProviderPlayingFileInfoCustomLyricsService::Provider() const
{
    return static_cast<TPYXProviderPlayingFileInfo*>(FOwner);
}

Integer TPYXProviderPlayingFileInfoCustomLyricsService::CurrentRow() const
{
    return Provider()->LyricsController()->CurrentRow();
}

TKUBSubTitles* TPYXProviderPlayingFileInfoCustomLyricsService::Lyrics() const { return Provider()->Lyrics(); }

UnicodeString TPYXProviderPlayingFileInfoCustomLyricsService::FormatLine(const UnicodeString& AFormatLine,
                                                                         const UnicodeString& AText)
{
    if (AFormatLine.empty())
        return AText;
    return StringReplace(AFormatLine, u"%v", AText, {rfReplaceAll});
}

void TPYXProviderPlayingFileInfoCustomLyricsService::DataGetAsTextEx(const UnicodeString& AFormatLine,
                                                                     UnicodeString& AText)
{
    AText.clear();
    // GetText is called only after this check. The current-line service depends on it, as its
    // GetText uses the row as an index without testing for -1.
    if (IsAccessible())
        AText = GetText(AFormatLine);
}

bool TPYXProviderPlayingFileInfoLyrics::IsAccessible() { return Lyrics()->Count() > 0; }

UnicodeString TPYXProviderPlayingFileInfoLyrics::GetText(const UnicodeString& AFormatLine)
{
    TKUBSubTitles* lyrics = Lyrics();
    const Integer current = CurrentRow();
    UnicodeString text;
    // Without a current row the mark goes in front of the first line, so the text holds a mark in
    // this case too.
    if (current < 0)
        text += PlayingFileInfoLineMark;
    for (Integer i = 0; i < lyrics->Count(); ++i) {
        // Only the current line gets the format. With lines A, B, C, row 1 and the format "[%v]",
        // the result is A, then the mark and [B], then C, each ended by CR LF.
        if (i == current) {
            text += PlayingFileInfoLineMark;
            text += FormatLine(AFormatLine, lyrics->Part(i).Text);
        } else {
            text += lyrics->Part(i).Text;
        }
        text += u"\r\n";
    }
    return text;
}

bool TPYXProviderPlayingFileInfoLyricsCurrentLine::IsAccessible()
{
    return Lyrics()->Count() > 0 && CurrentRow() >= 0;
}

UnicodeString TPYXProviderPlayingFileInfoLyricsCurrentLine::GetText(const UnicodeString& AFormatLine)
{
    return FormatLine(AFormatLine, Lyrics()->Part(CurrentRow()).Text);
}

// --- Formatter -------------------------------------------------------------------------

void TPYXProviderPlayingFileInfoFormatter::RegisterFunctions()
{
    // The inherited macros come first; the ones below are added to them.
    TORVOFileInfoFormatter::RegisterFunctions();
    RegisterMacro(u"TimeCode", 0,
                  TNUXFormatStringMacroProc(this, &TPYXProviderPlayingFileInfoFormatter::MacroTimeCode));
    static void (TPYXProviderPlayingFileInfoFormatter::*const macros[5])(UnicodeString&) = {
        &TPYXProviderPlayingFileInfoFormatter::MacroUserTemplate1, &TPYXProviderPlayingFileInfoFormatter::MacroUserTemplate2,
        &TPYXProviderPlayingFileInfoFormatter::MacroUserTemplate3, &TPYXProviderPlayingFileInfoFormatter::MacroUserTemplate4,
        &TPYXProviderPlayingFileInfoFormatter::MacroUserTemplate5};
    // The table counts from 0 and the macro names from 1, so macros[0] becomes "UserTemplate1",
    // which reads template 0.
    for (Integer i = 0; i < 5; ++i)
        RegisterMacro(u"UserTemplate" + IntToStr(i + 1), 255, TNUXFormatStringMacroProc(this, macros[i]));
}

void TPYXProviderPlayingFileInfoFormatter::MacroTimeCode(UnicodeString& AText)
{
    const Single position = CorePropertyGetFloat(PlayingFileInfoPropPosition, 0);
    AText += TNUXTimeFormat::FormatEx(position, TNUXFormatTimeParts{ftpMilliSeconds, ftpSeconds, ftpMinutes, ftpHours},
                                      u":", true);
}

void TPYXProviderPlayingFileInfoFormatter::MacroUserTemplate(Integer AIndex, UnicodeString& AText)
{
    // A formatter made with the default constructor has no provider to take templates from, so it
    // prints a placeholder.
    if (!FOwner)
        AText += u"<null>";
    else
        AText += FormatFileInfo(FOwner->GetTemplateUserDefined(AIndex), Info(), GetFileNumber(), GetFileFormat());
}

// --- Provider ----------------------------------------------------------------------------

TPYXProviderPlayingFileInfo::TPYXProviderPlayingFileInfo(TComponent* AOwner)
    : TPYXProviderFileInfo(AOwner), FTemplateRunningLine(PlayingFileInfoRunningLineDefault),
      FTemplateRunningLineRadio(PlayingFileInfoRunningLineRadioDefault),
      FLyricsController(New<TPYXProviderPlayingFileInfoLyricsController>(this)),
      FWaveform(New<TPYXProviderPlayingFileInfoWaveform>(this))
{
    // The lyrics services cast their owner to this provider, whereas the two waveform services
    // cast theirs to the waveform and so must be given FWaveform. The names are the pin names used
    // in NotifyPin.
    Helper()->RegisterService(u"LiveLyrics", New<TPYXProviderPlayingFileInfoLyrics>(this));
    Helper()->RegisterService(u"LiveLyricsCurrentLine", New<TPYXProviderPlayingFileInfoLyricsCurrentLine>(this));
    Helper()->RegisterService(u"Waveform", New<TPYXProviderPlayingFileInfoWaveformService>(FWaveform));
    Helper()->RegisterService(u"WaveformEnabled", New<TPYXProviderPlayingFileInfoWaveformEnabledService>(FWaveform));
    for (Integer i = 0; i < 5; ++i)
        SetTemplateUserDefined(i, PlayingFileInfoUserTemplateDefaults[i]);
}

TPYXProviderPlayingFileInfo::~TPYXProviderPlayingFileInfo()
{
    Free(FWaveform);
    Free(FLyricsController);
}

void TPYXProviderPlayingFileInfo::Register()
{
    // A repeated call keeps the existing instance. It has no owner component, so Unregister has to
    // free it.
    if (GPlayingFileInfo)
        return;
    GPlayingFileInfo = New<TPYXProviderPlayingFileInfo>(nullptr);
    GPlayingFileInfo->SetName(u"prvPlayingFileInfo");
}

void TPYXProviderPlayingFileInfo::Unregister() { FreeAndNil(GPlayingFileInfo); }

TPYXProviderPlayingFileInfo* TPYXProviderPlayingFileInfo::Instance() { return GPlayingFileInfo; }

TORVOFileInfoFormatter* TPYXProviderPlayingFileInfo::CreateFormatter()
{
    // Passing this lets the UserTemplate macros reach the templates stored here.
    return New<TPYXProviderPlayingFileInfoFormatter>(this);
}

void TPYXProviderPlayingFileInfo::SetTemplateUserDefined(Integer AIndex, const UnicodeString& AValue)
{
    // An index outside 0 to 4 is ignored, and so is an unchanged value.
    if (AIndex < 0 || AIndex >= Integer(FTemplateUserDefined.size()) || FTemplateUserDefined[size_t(AIndex)] == AValue)
        return;
    FTemplateUserDefined[size_t(AIndex)] = AValue;
    if (FileInfoAssigned()) {
        // The track itself is the same, only texts built from the template differ. The lock lets
        // FileInfoChanged refresh those texts while SendChangeNotify stays silent.
        TPlayingFileInfoLock lock(FLockChangeNotify);
        FileInfoChanged();
    }
}

void TPYXProviderPlayingFileInfo::SetTemplateRunningLine(const UnicodeString& AValue)
{
    if (FTemplateRunningLine == AValue)
        return;
    FTemplateRunningLine = AValue;
    // The running line shows this template only for files that are not URLs; for a stream the new
    // value is just stored. The radio setter has the opposite test.
    if (FileInfoAssigned() && !WideIsURL(FileInfo()->FileName()))
        UpdateRunningLine();
}

void TPYXProviderPlayingFileInfo::SetTemplateRunningLineRadio(const UnicodeString& AValue)
{
    if (FTemplateRunningLineRadio == AValue)
        return;
    FTemplateRunningLineRadio = AValue;
    if (FileInfoAssigned() && WideIsURL(FileInfo()->FileName()))
        UpdateRunningLine();
}

const UnicodeString& TPYXProviderPlayingFileInfo::RunningLineTemplate() const
{
    return WideIsURL(FileInfo()->FileName()) ? FTemplateRunningLineRadio : FTemplateRunningLine;
}

void TPYXProviderPlayingFileInfo::UpdateRunningLine()
{
    RunningLineController()->UpdateTrackingInfo(FormatFileInfo(RunningLineTemplate()));
}

UnicodeString TPYXProviderPlayingFileInfo::AppBarTrackTitle()
{
    return FormatFileInfo(u"%IF(%Artist,%Artist - ,)%IF(%Title,%Title,%FileName)");
}

void TPYXProviderPlayingFileInfo::ConfigLoad(TNUXIniFile* AConfig)
{
    // Loading goes through the setters, so a value that differs from the current one also
    // refreshes what is shown for an assigned track.
    SetTemplateRunningLine(AConfig->ReadString(SPlayerConfigSection, u"FmtRunStr", PlayingFileInfoRunningLineDefault));
    SetTemplateRunningLineRadio(
        AConfig->ReadString(SPlayerConfigSection, u"FmtRunStrRadio", PlayingFileInfoRunningLineRadioDefault));
    for (Integer i = 0; i < 5; ++i)
        SetTemplateUserDefined(i, AConfig->ReadString(SPlayerConfigSection, u"FmtUserDefined" + IntToStr(i),
                                                      PlayingFileInfoUserTemplateDefaults[i]));
    FWaveform->SetEnabled(AConfig->ReadBool(SPlayerConfigSection, u"WaveformForNavigator", true));
}

void TPYXProviderPlayingFileInfo::ConfigSave(TNUXIniFile* AConfig)
{
    AConfig->WriteString(SPlayerConfigSection, u"FmtRunStr", FTemplateRunningLine);
    AConfig->WriteString(SPlayerConfigSection, u"FmtRunStrRadio", FTemplateRunningLineRadio);
    for (Integer i = 0; i < 5; ++i)
        AConfig->WriteString(SPlayerConfigSection, u"FmtUserDefined" + IntToStr(i), FTemplateUserDefined[size_t(i)],
                             PlayingFileInfoUserTemplateDefaults[i]);
    AConfig->WriteBool(SPlayerConfigSection, u"WaveformForNavigator", FWaveform->Enabled(), true);
}

void TPYXProviderPlayingFileInfo::LoadFileInfoFromTag(TKUBCustomFileInfo* AInfo)
{
    // Cleared before the base call, so that nothing formatted during or after the load shows the
    // format of the previous track. The file index is left as it was.
    FFileFormat.clear();
    TPYXProviderFileInfo::LoadFileInfoFromTag(AInfo);
    UpdateRunningLine();
}

void TPYXProviderPlayingFileInfo::LoadFileInfoFromTag(TKUBCustomFileInfo* AInfo, const UnicodeString& AFileFormat,
                                                      bool ASuppressNotifications, Integer AFileIndex)
{
    // The lock must live in the whole function's scope, not inside the if, or it would be released
    // before the base call runs the load.
    std::optional<TPlayingFileInfoLock> lock;
    if (ASuppressNotifications)
        lock.emplace(FLockChangeNotify);
    // Index and format are stored before the base call for the same reason as in the other
    // overload: texts formatted during the load must already see them.
    FFileIndex = AFileIndex;
    FFileFormat = AFileFormat;
    TPYXProviderFileInfo::LoadFileInfoFromTag(AInfo);
    UpdateRunningLine();
}

void TPYXProviderPlayingFileInfo::SendChangeNotify()
{
    // An event held back by the lock is dropped, not sent later when the counter returns to zero.
    if (FLockChangeNotify <= 0)
        CoreSendMessage(ORVO_EVENT_PLAYING_FILE_INFO_CHANGED, 0, nullptr);
}

void TPYXProviderPlayingFileInfo::CoverArtChanged()
{
    TPYXProviderFileInfo::CoverArtChanged();
    SendChangeNotify();
}

void TPYXProviderPlayingFileInfo::FileInfoChanged()
{
    TPYXProviderFileInfo::FileInfoChanged();
    // The waveform learns the new name before the event goes out, so a listener that asks for it
    // finds the current file. Without a track it gets an empty name.
    FWaveform->SetFileName(FileInfoAssigned() ? FileInfo()->FileName() : UnicodeString());
    SendChangeNotify();
}

void TPYXProviderPlayingFileInfo::FileMarkChanged()
{
    TPYXProviderFileInfo::FileMarkChanged();
    // A new mark can alter the running line only if the template in use shows it; otherwise the
    // text is left alone.
    if (FormatTemplateUsesMark(RunningLineTemplate()))
        UpdateRunningLine();
}

void TPYXProviderPlayingFileInfo::FileInfoTextChanged()
{
    TPYXProviderFileInfo::FileInfoTextChanged();
    FLyricsController->Reset();
    // Reset says nothing when the row was already -1, yet the full lyrics text is new, so its pin
    // is notified here in any case. The current-line pin needs no such notice, as it has no text
    // at -1.
    NotifyPin(u"LiveLyrics");
}

void TPYXProviderPlayingFileInfo::CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult)
{
    // Lyrics without timing keep the row at -1. The position is read from the core property, not
    // from the message parameters, and the base class gets the message either way.
    if (AMessage == ORVO_EVENT_POSITION_CHANGED_EX && Lyrics()->IsSynced())
        FLyricsController->UpdateTimestamp(CorePropertyGetFloat(PlayingFileInfoPropPosition, 0));
    TPYXProviderFileInfo::CoreMessage(AMessage, AParam1, AParam2, AResult);
}

// --- Unit ----------------------------------------------------------------------------------

namespace {
void PlayingFileInfoStart() { TPYXProviderPlayingFileInfo::Register(); }
void PlayingFileInfoStop() { TPYXProviderPlayingFileInfo::Unregister(); }
} // namespace

const TUnit PYXProvidersPlayingFileInfoUnit{"PYX.Providers.PlayingFileInfo", &PlayingFileInfoStart,
                                            &PlayingFileInfoStop};
