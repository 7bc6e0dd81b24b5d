#pragma once
// The playlist files' test surroundings: the file manager with "*.mp3" as
// its audio format, the format manager, a receiver that records what a
// reader reports, and files written into a folder of the test's own.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "Playlists/ORVO.Playlists.Formats.Codecs.M3U.h"
#include "Playlists/ORVO.Playlists.Formats.Codecs.ORVOPL.h"
#include "Playlists/ORVO.Playlists.Formats.Codecs.ORVOPL4.h"
#include "Playlists/ORVO.Playlists.Formats.Codecs.PLS.h"
#include "Playlists/ORVO.Playlists.Formats.Codecs.WMP.h"
#include "Playlists/ORVO.Playlists.Formats.Codecs.XSPF.h"
#include "Playlists/ORVO.Playlists.Formats.h"
#include "Playlists/ORVO.Playlists.Storage.Helpers.h"
#include "platform/rtl/NumberText.h"
#include "tests/support/TestFolder.h"

using TPlaylistReports = std::vector<UnicodeString>;

// Each report as text: "group <name> +" (expanded) or "-", and
// "<name> [<title>] <queue index>" with the title only when file info came.
class TPlaylistItemsRecorder : public TInterfacedObject, public virtual IORVOPlaylistItemsReceiver {
    DECLARE_CLASS(TPlaylistItemsRecorder, TInterfacedObject)
public:
    void OnGroup(const UnicodeString& AName, bool AExpanded) override
    {
        Reports.push_back(u"group " + AName + (AExpanded ? u" +" : u" -"));
    }
    void OnItem(const UnicodeString& AFileName, IKUBFileInfo* AFileInfo, Integer AIndex) override
    {
        Infos.emplace_back(AFileInfo);
        UnicodeString text = AFileName;
        if (AFileInfo)
            text.append(u" [").append(AFileInfo->GetData()->Title()).append(u"]");
        Reports.push_back(text + u" " + IntToStr(AIndex));
    }
    // The file info of the n-th item.
    TKUBCustomFileInfo* Info(size_t AIndex) const { return Infos.at(AIndex) ? Infos[AIndex]->GetData() : nullptr; }

    std::vector<UnicodeString> Reports;
    std::vector<TComPtr<IKUBFileInfo>> Infos;
};

class PlaylistFormatsTest : public testing::Test {
protected:
    void SetUp() override
    {
        StartUnits({&ORVOFileManagerUnit, &ORVOPlaylistsFormatsUnit});
        FileManagerInstance()->KnownFormats()->Add(u"Audio", u"*.mp3;", ffcAudio);
    }
    void TearDown() override { StopUnits(); }

    // Writes the bytes to a file of the folder and answers its name.
    UnicodeString WriteFile(const std::string& AName, const std::string& ABytes)
    {
        std::ofstream(Folder.Native(AName), std::ios::binary) << ABytes;
        return Folder.Path(AName);
    }
    // UTF-16LE with its byte-order mark.
    static std::string Utf16File(std::u16string_view AText)
    {
        return "\xFF\xFE" + std::string(reinterpret_cast<const char*>(AText.data()), AText.size() * 2);
    }
    std::string ReadFile(const UnicodeString& AFileName)
    {
        std::ifstream in(StringToUtf8(AFileName), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Reads the file through the format manager.
    std::vector<UnicodeString> Load(const UnicodeString& AFileName)
    {
        TComPtr<TPlaylistItemsRecorder> recorder(New<TPlaylistItemsRecorder>());
        EXPECT_TRUE(PlaylistFormatManager()->LoadItems(AFileName, recorder.Get()));
        LastRecorder = recorder;
        return recorder->Reports;
    }

    // The names (without folders) that adding the files reports, through
    // the file manager.
    std::vector<UnicodeString> Add(std::initializer_list<UnicodeString> ANames)
    {
        TNUXStringList names, added;
        for (const UnicodeString& name : ANames)
            names.Add(name);
        TComPtr<IORVOFileManagerFilesReceiver> receiver(New<TORVOPlaylistStorageFileAddingHelper>(&added));
        TORVOFileManagerExpandAttributes attributes;
        bool terminated = false;
        FileManagerInstance()->AddObjects(&names, receiver.Get(), &attributes, terminated);
        std::vector<UnicodeString> result;
        for (Integer i = 0; i < added.Count(); ++i)
            result.push_back(WideExtractFileName(added.Strings(i)));
        return result;
    }

    TTestFolder Folder{"orvo-playlist-files"};
    TComPtr<TPlaylistItemsRecorder> LastRecorder;
};

// With the program's formats registered, in the program's order.
class PlaylistCodecsTest : public PlaylistFormatsTest {
protected:
    void SetUp() override
    {
        PlaylistFormatsTest::SetUp();
        StartUnits({&ORVOPlaylistsFormatsCodecsORVOPLUnit, &ORVOPlaylistsFormatsCodecsORVOPL4Unit,
                    &ORVOPlaylistsFormatsCodecsM3UUnit, &ORVOPlaylistsFormatsCodecsPLSUnit,
                    &ORVOPlaylistsFormatsCodecsWMPUnit, &ORVOPlaylistsFormatsCodecsXSPFUnit});
    }
};
