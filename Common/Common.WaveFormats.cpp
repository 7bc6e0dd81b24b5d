/*
 * Finds the display name of a wave format tag in a constant table. WaveFormatName walks the table
 * from its start and returns the text of the first row whose tag is equal, or a fixed text when no
 * row matches. Both kinds of result point to string literals, so a caller neither frees them nor
 * has to copy them to keep them. Nothing here changes at run time, and calls need no order.
 */
#include "Common/Common.WaveFormats.h"

namespace {

// One row of the table. Name points to a literal and is not null in the rows below, so a match can
// be returned as it is.
struct TWaveFormatName {
    Word Tag;
    const char16_t* Name;
};

// Rows stand in rising order of tag and no tag occurs twice. The search relies only on the second
// of these, since a later row with the same tag would not be reached. The numbers have gaps, such
// as 12 to 15, and a tag in a gap counts as unnamed. Tags 100 and 320 are separate rows whose
// texts differ only by a space.
constexpr TWaveFormatName WaveFormatNames[] = {
    {1, u"PCM"}, {2, u"ADPCM"}, {3, u"IEEE Float"}, {4, u"VSELP"}, {5, u"IBM_CVSD"}, {6, u"ALAW"}, {7, u"MULAW"},
    {8, u"DTS"}, {9, u"DRM"}, {10, u"WMAVOICE9"}, {11, u"WMAVOICE10"}, {16, u"OKI ADPCM"}, {17, u"DVI ADPCM"},
    {18, u"MEDIASPACE_ADPCM"}, {19, u"SIERRA ADPCM"}, {20, u"G723 ADPCM"}, {21, u"DIGISTD"}, {22, u"DIGIFIX"},
    {23, u"DIALOGIC OKI ADPCM"}, {24, u"MEDIAVISION ADPCM"}, {25, u"CU CODEC"}, {32, u"YAMAHA ADPCM"},
    {33, u"SONARC"}, {34, u"DSPGROUP TRUESPEECH"}, {35, u"ECHOSC1"}, {36, u"AUDIOFILE_AF36"}, {37, u"APTX"},
    {38, u"AUDIOFILE AF10"}, {39, u"PROSODY 1612"}, {40, u"LRC"}, {48, u"DOLBY AC2"}, {49, u"GSM610"},
    {50, u"MSNAUDIO"}, {51, u"ANTEX ADPCME"}, {52, u"CONTROL RES VQLPC"}, {53, u"DIGIREAL"}, {54, u"DIGIADPCM"},
    {55, u"CONTROL RES CR10"}, {56, u"NMS VBXADPCM"}, {57, u"CS IMAADPCM"}, {58, u"ECHOSC3"},
    {59, u"ROCKWELL ADPCM"}, {60, u"ROCKWELL DIGITALK"}, {61, u"XEBEC"}, {64, u"G721 ADPCM"}, {65, u"G728 CELP"},
    {66, u"MSG723"}, {80, u"MPEG"}, {82, u"RT24"}, {83, u"PAC"}, {85, u"MPEG Layer 3"}, {89, u"LUCENT G723"},
    {96, u"CIRRUS"}, {97, u"ESPCM"}, {98, u"VOXWARE"}, {99, u"CANOPUS ATRAC"}, {100, u"G726 ADPCM"},
    {101, u"G722 ADPCM"}, {103, u"DSAT DISPLAY"}, {105, u"VOXWARE BYTE ALIGNED"}, {112, u"VOXWARE AC8"},
    {113, u"VOXWARE AC10"}, {114, u"VOXWARE AC16"}, {115, u"VOXWARE AC20"}, {116, u"VOXWARE RT24"},
    {117, u"VOXWARE RT29"}, {118, u"VOXWARE RT29HW"}, {119, u"VOXWARE VR12"}, {120, u"VOXWARE VR18"},
    {121, u"VOXWARE TQ40"}, {128, u"SOFTSOUND"}, {129, u"VOXWARE TQ60"}, {130, u"MSRT24"}, {131, u"G729A"},
    {132, u"MVI MVI2"}, {133, u"DF G726"}, {134, u"DF GSM610"}, {136, u"ISIAUDIO"}, {137, u"ONLIVE"},
    {145, u"SBC24"}, {146, u"DOLBY AC3 SPDIF"}, {147, u"MEDIASONIC G723"}, {148, u"PROSODY 8KBPS"},
    {151, u"ZYXEL ADPCM"}, {152, u"PHILIPS LPCBB"}, {153, u"PACKED"}, {160, u"MALDEN PHONYTALK"}, {255, u"RAW AAC1"},
    {256, u"RHETOREX ADPCM"}, {257, u"IRAT"}, {273, u"VIVO G723"}, {274, u"VIVO SIREN"}, {291, u"DIGITAL G723"},
    {293, u"SANYO LD ADPCM"}, {304, u"SIPROLAB ACEPLNET"}, {305, u"SIPROLAB ACELP4800"}, {306, u"SIPROLAB ACELP8V3"},
    {307, u"SIPROLAB G729"}, {308, u"SIPROLAB G729A"}, {309, u"SIPROLAB KELVIN"}, {320, u"G726ADPCM"},
    {336, u"QUALCOMM PUREVOICE"}, {337, u"QUALCOMM HALFRATE"}, {341, u"TUBGSM"}, {352, u"MSAUDIO1"},
    {353, u"WMAUDIO2"}, {354, u"WMAUDIO3"}, {355, u"WMAUDIO LOSSLESS"}, {356, u"WMASPDIF"},
    {368, u"UNISYS NAP ADPCM"}, {369, u"UNISYS NAP ULAW"}, {370, u"UNISYS NAP ALAW"}, {371, u"UNISYS NAP 16K"},
    {512, u"CREATIVE_ADPCM"}, {514, u"CREATIVE FASTSPEECH8"}, {515, u"CREATIVE FASTSPEECH10"}, {528, u"UHER ADPCM"},
    {544, u"QUARTERDECK"}, {560, u"ILINK VC"}, {576, u"RAW SPORT"}, {577, u"ESST AC3"}, {585, u"GENERIC PASSTHRU"},
    {592, u"IPI HSX"}, {593, u"IPI_RPELP"}, {608, u"CS2"}, {624, u"SONY SCX"}, {768, u"FM TOWNS SND"},
    {1024, u"BTV DIGITAL"}, {1104, u"QDESIGN MUSIC"}, {1664, u"VME VMPCM"}, {1665, u"TPC"}, {4096, u"OLIGSM"},
    {4097, u"OLIADPCM"}, {4098, u"OLICELP"}, {4099, u"OLISBC"}, {4100, u"OLIOPR"}, {4352, u"LH CODEC"},
    {5120, u"NORRIS"}, {5376, u"SOUNDSPACE MUSICOMPRESS"}, {5632, u"MPEG ADTS AAC"}, {5633, u"MPEG RAW AAC"},
    {5634, u"MPEG LOAS"}, {5640, u"NOKIA MPEG ADTS AAC"}, {5641, u"NOKIA MPEG RAW AAC"},
    {5642, u"VODAFONE MPEG ADTS AAC"}, {5643, u"VODAFONE MPEG RAW AAC"}, {5648, u"MPEG HEAAC"}, {8192, u"DVM"},
    {8193, u"DTS2"}
};

} // namespace

const char16_t* WaveFormatName(Word AFormatTag)
{
    // Tag 85 passes the rows before it and gives "MPEG Layer 3"; 0 and 12 match no row and reach
    // the fallback.
    for (const TWaveFormatName& f : WaveFormatNames)
        if (f.Tag == AFormatTag)
            return f.Name;
    return u"Unknown";
}
