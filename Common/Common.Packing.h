#pragma once
// The compressed, scrambled content of skin packages (docs/skins.md): the
// word scrambler and zlib streams inflated under a cap, so that no package
// can ask for more memory than zlib could have made of its bytes.
#include <functional>
#include <memory>

#include "Common/Common.Formats.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/Exceptions.h"

DECLARE_EXCEPTION(EZDecompressionError, Exception);
// "Unpack Error": a content past the cap, or one that ends before zlib's end.
DECLARE_EXCEPTION(EUnpackError, Exception);

// The largest inflated content accepted: 1 GiB, and no more than zlib can
// make of the compressed bytes at its best ratio.
inline constexpr Int64 PYXMaxInflatedSize = Int64(1) << 30;
inline constexpr Int64 PYXZlibMaxRatio = 1032;

// Told the source's position and size after each block read.
using TPackingProgress = std::function<void(Int64 position, Int64 size)>;

// Each whole little-endian word XOR key XOR PYXScramblerConstant; the last
// 1 to 3 bytes stay. Scrambles and unscrambles.
void ScrambleBuffer(void* buffer, Int64 count, Cardinal key);
// Negative zlib codes raise EZDecompressionError with zlib's text.
Integer CheckZlibResult(Integer code);
// The whole source from 0 into the target at its position, level 9 with
// zlib's header and checksum; no key (nil) scrambles nothing.
void DeflateStreamScrambled(TStream* source, TStream* target, const Cardinal* key,
                            const TPackingProgress& onProgress = {});
// The rest of the source into a new memory stream of the given size, or of
// the size it inflates to when that is 0. A stored size beyond the cap raises
// EUnpackError before its memory is taken; an inflated size beyond it, or a
// stream that ends before zlib's end, raises it too, and no more than the
// cap is ever taken.
std::unique_ptr<TMemoryStream> InflateStreamScrambled(TStream* source, const Cardinal* key, Int64 size,
                                                      const TPackingProgress& onProgress = {});
