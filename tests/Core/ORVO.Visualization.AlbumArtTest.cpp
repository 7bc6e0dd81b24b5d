// The album-art visualization: its name, its buffer's life and redraws, and
// the default picture when no player service answers.
#include "Core/ORVO.Core.Services.Adapters.h"
#include "Core/ORVO.Visualization.AlbumArt.h"
#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "tests/Core/ORVO.CoreTestSupport.h"

namespace {
class ORVOAlbumArtVisualizationTest : public TORVOCoreTest {};
} // namespace

TEST_F(ORVOAlbumArtVisualizationTest, ItKeepsItsBufferAndRedrawsOnThePlayersEvents)
{
    TComPtr<TORVOAlbumArtVisualization> visual(New<TORVOAlbumArtVisualization>());
    IORVOString* name = nullptr;
    ASSERT_EQ(visual->GetName(&name), S_OK);
    TComPtr<IORVOString> owned;
    // Attach takes over the reference that GetName handed out, so name stays valid as long as
    // owned lives.
    owned.Attach(name);
    EXPECT_EQ(IORVOStringToString(name), u"Album Art");
    Integer w = 0, h = 0;
    EXPECT_EQ(visual->GetMaxDisplaySize(w, h), E_FAIL);
    EXPECT_EQ(visual->GetFlags(), 0);

    TNUXAlphaLayer target(64, 64);
    EXPECT_EQ(visual->Initialize(0, 0), S_OK);
    // Starting at 0x0 succeeds but makes no buffer, and drawing without one has to leave the layer
    // untouched.
    visual->Draw(target.Handle(), nullptr);
    EXPECT_EQ(visual->Buffer(), nullptr);
    EXPECT_EQ(target.Colors()[32 * 64 + 32].rgbRed, 0) << "nothing drawn";

    visual->Resize(64, 64);
    TNUXBitmap* buffer = visual->Buffer();
    ASSERT_NE(buffer, nullptr);
    // Counted from here, since the first Resize may have redrawn already. The same-size Resize
    // adds one and two of the three messages below add one each, which makes redraws + 3; 8195 is
    // ignored.
    const Integer redraws = visual->Redraws();
    visual->Resize(64, 64);
    EXPECT_EQ(visual->Buffer(), buffer) << "the same size keeps the bitmap";
    EXPECT_EQ(visual->Redraws(), redraws + 1);
    CoreSendMessage(ORVO_EVENT_PLAYING_FILE_INFO_CHANGED, 0, nullptr);
    CoreSendMessage(ORVO_EVENT_TRACK_FINISHED, 0, nullptr);
    CoreSendMessage(8195, 0, nullptr);
    EXPECT_EQ(visual->Redraws(), redraws + 3) << "8212 and 8197 only";

    // No player service: the default picture, its record's label in the middle.
    visual->Draw(target.Handle(), nullptr);
    // Row 32, column 42 of the 64 pixel wide layer, ten pixels right of the middle: index 32 * 64
    // + 42 = 2090.
    const TRGBQuad middle = target.Colors()[32 * 64 + 32 + 10];
    EXPECT_EQ(middle.rgbRed, 218);
    EXPECT_EQ(middle.rgbBlue, 224);
    visual->Finalize();
    EXPECT_EQ(visual->Buffer(), nullptr);
}
