/*
 * Turns a template into text by running macros against one track record. After construction the
 * formatter registers the RecordMacros table with itself as the data pointer, so each macro gets
 * back to the formatter and, through it, to the record. Evaluate sets the record and number,
 * compiles the template, appends the result and drops the record again. Macros for names, dates
 * and titles go through virtual getters, which lets a derived formatter supply other values. The
 * file also fills a sample record and looks up file times on disk.
 */
#include "version3/Services/Files/KUB.FileInfo.Formatter.h"

#include <cmath>

#include "platform/os/Files.h"
#include "platform/rtl/Format.h"
#include "version3/Bridge/Bridge.Shell.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.SysUtils.h"
#include "version3/Services/Tags/KUB.AudioTypes.h"

namespace v3 {

IMPLEMENT_CLASS(TKUBFileInfoFormatter)
IMPLEMENT_CLASS(TKUBFileInfoPreview)

namespace {
// The cast is unchecked: it holds because RegisterMacros passes the formatter itself as the
// macro's data. Info yields nil outside an evaluation, so the macros that use it may run only
// while Evaluate has a record set.
TKUBFileInfoFormatter* Self(TObject* AData) { return static_cast<TKUBFileInfoFormatter*>(AData); }
TKUBCustomFileInfo* Info(TObject* AData) { return Self(AData)->FileInfo(); }
bool IsURLFile(TObject* AData) { return WideIsURL(Self(AData)->GetFileName()); }

// Rounds up, so 1 ms gives 1 second and 320001 ms gives 321, while 320000 ms stays at 320.
UnicodeString DurationText(Cardinal AMilliseconds)
{
    // Fractions of a second count as a whole one.
    const Double seconds = std::ceil(Double(AMilliseconds) / 1000);
    return TNUXTimeFormat::Format(2 | 4, u":", seconds, false);
}

// The getter is a template argument, so one body serves both file times. A call through a pointer
// to a virtual method still reaches an override in a derived formatter. FormatDateTime replaces
// its output text, hence the local string that is appended afterwards.
template <TDateTime (TKUBFileInfoFormatter::*Time)()>
void DateMacro(TObject* AData, const char16_t* AFormat, UnicodeString& AText)
{
    UnicodeString date;
    Self(AData)->FormatDateTime(AFormat, date, (Self(AData)->*Time)());
    AText += date;
}

// The procedures capture nothing and append to R, since it may already hold earlier parts of the
// template's text. Whatever they need comes from the data pointer. A new macro needs only a row
// here.
const struct {
    const char16_t* Name;
    TNUXFormatStringMacroProc Proc;
} RecordMacros[] = {
    {u"A", [](TObject* D, UnicodeString& R) { R += Info(D)->Album(); }},
    {u"B", [](TObject* D, UnicodeString& R) { R.append(IntToStr(Info(D)->StreamInfo.BitRate)).append(u" kbps"); }},
    {u"C", [](TObject* D, UnicodeString& R) { R += ChannelsToText(Integer(Info(D)->StreamInfo.Channels)); }},
    {u"D",
     [](TObject* D, UnicodeString& R) { R += Self(D)->GetFileDir(Self(D)->Options & KUBFormatterFolderNameOnly); }},
    {u"E", [](TObject* D, UnicodeString& R) {
         // An address has no file extension to show, so the macro adds nothing for it.
         if (!IsURLFile(D))
             R += Self(D)->GetFileExt();
     }},
    {u"F",
     [](TObject* D, UnicodeString& R) {
         // An address is shown whole; a file name loses its folder and extension.
         const UnicodeString& name = Self(D)->GetFileName();
         if (WideIsURL(name))
             R += name;
         else
             R += WideExtractFileNameWithoutExt(name);
     }},
    {u"G", [](TObject* D, UnicodeString& R) { R += Info(D)->Genre(); }},
    {u"H", [](TObject* D, UnicodeString& R) { R.append(IntToStr(Info(D)->StreamInfo.SampleRate / 1000)).append(u" kHz"); }},
    {u"L", [](TObject* D, UnicodeString& R) { R += DurationText(Info(D)->StreamInfo.Duration); }},
    {u"R", [](TObject* D, UnicodeString& R) { R += Info(D)->Artist(); }},
    {u"S",
     [](TObject* D, UnicodeString& R) {
         // The size is kept as Int64 so that files over 2 GB print correctly in the plain form
         // too.
         const Int64 size = Info(D)->FileSize();
         R += Self(D)->Options & KUBFormatterReadable ? FormatFileSize(size, true) : IntToStr(size);
     }},
    {u"T", [](TObject* D, UnicodeString& R) { Self(D)->AppendTitle(R); }},
    {u"Y", [](TObject* D, UnicodeString& R) { R += Info(D)->Date(); }},
    {u"dm",
     [](TObject* D, UnicodeString& R) {
         DateMacro<&TKUBFileInfoFormatter::GetFileModificationTime>(D, u"yyyy.MM.dd", R);
     }},
    {u"dc",
     [](TObject* D, UnicodeString& R) {
         DateMacro<&TKUBFileInfoFormatter::GetFileCreationTime>(D, u"yyyy.MM.dd", R);
     }},
    {u"dn", [](TObject* D, UnicodeString& R) { R += Info(D)->DiskNumber(); }},
    {u"in",
     [](TObject* D, UnicodeString& R) {
         // Numbers start at 1; zero or less means the track has no place in a list and prints
         // nothing.
         const Integer number = Self(D)->GetFileNumber();
         if (number >= 1)
             R += IntToStrTwoDigits(number);
     }},
    {u"nl", [](TObject* D, UnicodeString& R) { R += Self(D)->AllowLineBreaks ? u"\r\n" : u""; }},
    {u"pd", [](TObject* D, UnicodeString& R) { R += Self(D)->GetFileDir(true); }},
    {u"tc",
     [](TObject* D, UnicodeString& R) {
         DateMacro<&TKUBFileInfoFormatter::GetFileCreationTime>(D, u"hh:mm:ss", R);
     }},
    {u"tm",
     [](TObject* D, UnicodeString& R) {
         DateMacro<&TKUBFileInfoFormatter::GetFileModificationTime>(D, u"hh:mm:ss", R);
     }},
    {u"tn", [](TObject* D, UnicodeString& R) { R += Info(D)->TrackNumber(); }},
    {u"AlbumGain", [](TObject* D, UnicodeString& R) { R += GainToText(Info(D)->AlbumGain()); }},
    {u"BPM", [](TObject* D, UnicodeString& R) { R += IntToStr(Info(D)->BPM()); }},
    {u"Composer", [](TObject* D, UnicodeString& R) { R += Info(D)->Composer(); }},
    {u"Lyrics", [](TObject* D, UnicodeString& R) { R += Info(D)->Lyrics(); }},
    {u"Publisher", [](TObject* D, UnicodeString& R) { R += Info(D)->Publisher(); }},
    {u"TrackGain", [](TObject* D, UnicodeString& R) { R += GainToText(Info(D)->TrackGain()); }},
};

// An empty name is not searched for, and a folder counts as not found. The callers read the times
// from ARec after the search is closed.
bool FindFile(const UnicodeString& AFileName, TSearchRec& ARec)
{
    const bool found = !AFileName.empty() && FindFirst(AFileName, faAnyFile, ARec) == 0 &&
                       !(ARec.Attr & faDirectory);
    FindClose(ARec);
    return found;
}
} // namespace

TDateTime KUBFileCreationTime(const UnicodeString& AFileName)
{
    TSearchRec rec;
    return FindFile(AFileName, rec) ? rec.CreationTime : 0;
}

TDateTime KUBFileModificationTime(const UnicodeString& AFileName)
{
    TSearchRec rec;
    return FindFile(AFileName, rec) ? rec.TimeStamp : 0;
}

// --- Formatter ------------------------------------------------------------------------------

TKUBFileInfoFormatter::TKUBFileInfoFormatter() { ShowErrors = false; }

// The macros are registered here and not in the constructor because RegisterMacros is virtual: a
// call from the constructor would not reach a derived class's version.
void TKUBFileInfoFormatter::AfterConstruction()
{
    TNUXFormatString::AfterConstruction();
    RegisterMacros();
}

void TKUBFileInfoFormatter::RegisterMacros()
{
    for (const auto& macro : RecordMacros)
        RegisterMacro(macro.Name, macro.Proc, this);
}

// BeforeEvaluate runs before the record is set, so an override of it cannot read the new record
// through FileInfo. A failure in Compile or halfway through AppendText discards the partial text.
// The record is only borrowed for the call, while the number stays readable afterwards.
void TKUBFileInfoFormatter::Evaluate(const UnicodeString& ATemplate, TKUBCustomFileInfo* AFileInfo,
                                     Integer AFileNumber, UnicodeString& AText)
{
    AText.clear();
    // The macros read the record: without one there is nothing to format.
    if (!AFileInfo)
        return;
    BeforeEvaluate();
    FFileInfo = AFileInfo;
    FFileNumber = AFileNumber;
    try {
        Compile(ATemplate);
        AppendText(AText);
    } catch (const std::exception&) {
        AText.clear();
    }
    FFileInfo = nullptr;
}

TDateTime TKUBFileInfoFormatter::GetFileCreationTime() { return KUBFileCreationTime(GetFileName()); }

TDateTime TKUBFileInfoFormatter::GetFileModificationTime() { return KUBFileModificationTime(GetFileName()); }

// The global function needs the :: because this method's name hides it. A file that was not found
// has time 0 and so gives an empty text.
void TKUBFileInfoFormatter::FormatDateTime(const UnicodeString& AFormat, UnicodeString& AText, TDateTime AValue)
{
    AText = AValue <= 0 ? UnicodeString() : ::FormatDateTime(AFormat, AValue);
}

UnicodeString TKUBFileInfoFormatter::GetFileExt() { return WideExtractFileExtUpperNoDot(GetFileName()); }

Integer TKUBFileInfoFormatter::GetFileNumber() { return FFileNumber; }

UnicodeString TKUBFileInfoFormatter::GetFileDir(bool ANameOnly)
{
    // Each path returns the text it made, so none is copied on the way out.
    const UnicodeString& name = GetFileName();
    if (!ANameOnly)
        return WideExtractFileDir(name);
    // A file in the root: Linux has no drive to name, so the root it is.
    UnicodeString folderName = WideExtractParentFolderName(name);
    if (folderName.empty())
        return WideExtractFileDir(name);
    return folderName;
}

// The result is a reference, so the empty name has to be a static that outlives the call.
const UnicodeString& TKUBFileInfoFormatter::GetFileName()
{
    static const UnicodeString none;
    return FFileInfo ? FFileInfo->FileName() : none;
}

UnicodeString TKUBFileInfoFormatter::GetTitle() { return FFileInfo ? UnicodeString(FFileInfo->Title()) : UnicodeString(); }

// Must give the same text as GetTitle, because the title macro uses this one and not GetTitle.
void TKUBFileInfoFormatter::AppendTitle(UnicodeString& AText)
{
    if (FFileInfo)
        AText += FFileInfo->Title();
}

// --- Preview record -------------------------------------------------------------------------

TKUBFileInfoPreview::TKUBFileInfoPreview()
{
    SetAlbum(u"Album");
    SetAlbumArtist(u"AlbumArtist");
    SetArtist(u"Artist");
    SetComment(u"Very very long comment");
    SetComposer(u"Composer");
    SetCopyright(u"Copyright");
    SetDate(u"2007");
    SetEncoder(u"Encoder");
    SetGenre(u"Genre");
    SetLink(u"https://www.example.com/");
    SetLyrics(u"Lyrics");
    SetTitle(u"Title");
    SetTrack(u"10/21");
    SetDisk(u"01/02");
    SetPublisher(u"Publisher");
    SetBPM(90);
    // This is 4096 bytes more than the stream size set below, as if tags took the rest.
    SetFileSize(10244096);
    SetFileName(ShellGetMyMusic() + u"DemoTrack.mp3");
    StreamInfo.Channels = 2;
    StreamInfo.BitRate = 256;
    StreamInfo.Duration = 320000;
    StreamInfo.SampleRate = 44100;
    // Agrees with the other stream values: 256 kbps for 320 seconds is 256000 * 320 / 8 = 10240000
    // bytes.
    StreamInfo.Size = 10240000;
}

} // namespace v3
