/*
 * Turns marks into stars or text and converts file names between relative and absolute form.
 * ExpandRelativeFileName probes the disk to choose between two candidates, while
 * ExtractRelativeFileName compares text alone. No state is kept between calls.
 */
#include "Media/ORVO.FileManager.h"

#include <algorithm>
#include <cmath>

#include "Media/ORVO.FileManager.FileURI.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/RtlMath.h"

Integer FileMarkToStars(Single AMark)
{
    // NaN would pass through the clamp, because its comparisons are false, and reach Round.
    if (std::isnan(AMark))
        return 0;
    double mark = std::clamp(double(AMark), 0.0, 5.0);
    return Integer(Round(mark));
}

UnicodeString FileMarkToText(Single AMark) { return FormatFloat(u"0.00", AMark, InvariantFormatSettings()); }

namespace {

bool IsAbsoluteFileName(std::u16string_view AFileName)
{
    return (!AFileName.empty() && AFileName[0] == u'/') || !WideExtractFileDrive(AFileName).empty();
}

// Existence as the default file system answers it: the container of a
// virtual-file URI stands for its parts.
bool RelativeCandidateExists(const UnicodeString& AFileName)
{
    return WideFileExists(AFileName) || WideFileExists(TORVOFileURI::ExtractContainerFileName(AFileName));
}

} // namespace

bool IsRelativeFileName(std::u16string_view AFileName)
{
    return AFileName.size() >= 2 && !IsAbsoluteFileName(AFileName) && AFileName.find(u"//") == std::u16string_view::npos;
}

UnicodeString ExpandRelativeFileName(const UnicodeString& ABaseFileName, const UnicodeString& AFileName)
{
    if (!IsRelativeFileName(AFileName))
        return AFileName;
    UnicodeString candidate = WideExtractFilePath(ABaseFileName) + AFileName;
    // With base "/music/rock/list" and name "pop/a.mp3", "/music/rock/pop/a.mp3" is tried first,
    // then "/pop/a.mp3". If neither exists, the folder-based name is still returned.
    if (!RelativeCandidateExists(candidate)) {
        UnicodeString drive = WideExtractFileDrive(ABaseFileName);
        UnicodeString alternative = drive + u"/" + AFileName;
        if (RelativeCandidateExists(alternative))
            return alternative;
    }
    return candidate;
}

UnicodeString ExtractRelativeFileName(const UnicodeString& AFileName, const UnicodeString& ABasePath)
{
    if (ABasePath.empty() || !AFileName.starts_with(ABasePath))
        return AFileName;
    if (ABasePath.back() == u'/')
        return AFileName.substr(ABasePath.size());
    // The match must end at a delimiter: base "/music" leaves "/musical/a.mp3" unchanged, since
    // the character at index 6 is "a".
    if (AFileName.size() > ABasePath.size() && AFileName[ABasePath.size()] == u'/')
        return AFileName.substr(ABasePath.size() + 1);
    return AFileName;
}
