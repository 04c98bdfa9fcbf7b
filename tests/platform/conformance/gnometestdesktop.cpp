// A headless GNOME (mutter 1280 x 800 with the desktop portal and PipeWire), imv full screen; the
// backend goes through the portal, whose dialog the test answers with mutter's own hands as the
// user would. mutter may keep a strip at the top free of the map program's window, and shows the
// test the screen itself, which every grab of the backend's stream must equal.
#include <gtest/gtest.h>

#include <memory>

#include "desktopsession.h"
#include "imv.h"
#include "mapscreen.h"
#include "muttercontrol.h"
#include "testbackend.h"
#include "testdesktop.h"

namespace {

constexpr ScreenSize kSize{1280, 800};

class CGnomeTestDesktop : public ITestDesktop {
public:
    ScreenSize GetSessionSize() const override { return kSize; }
    CRect GetMapArea(ScreenSize size) const override { return CRect(200, 150, size.cx - 200, size.cy - 150); }
    void ShowMap(const IMapPicture& picture) override
    {
        m_pImv = std::make_unique<desktoptest::Imv>(picture, std::vector<std::string>{"-f"});
        // The map at rest before the desktop's dialog comes over it.
        if (!Hands().IsReady())
            return;
        std::int64_t ox = 0, oy = 0;
        desktoptest::WaitFor(
            [&] { return desktoptest::LocateMap(Hands().GetScreen(), picture, GetMapArea(kSize), ox, oy); },
            std::chrono::seconds(20));
    }
    IPlatformBackend* StartBackend() override
    {
        if (!Hands().IsReady()) {
            ADD_FAILURE() << "mutter's own screen cast does not run";
            return nullptr;
        }
        CMutterControl& hands = Hands();
        m_pBackend = std::make_unique<desktoptest::CTestBackend>(PlatformKind::Portal, [&hands] {
            const std::string failure = hands.AnswerPortalDialog(DialogAnswer::Share);
            EXPECT_EQ(failure, "");
        });
        return m_pBackend->IsStarted() ? &m_pBackend->Get() : nullptr;
    }
    IScreen* GetOwnView() override { return Hands().IsReady() ? &Hands().GetScreen() : nullptr; }

private:
    CMutterControl& Hands()
    {
        if (!m_pHands)
            m_pHands = std::make_unique<CMutterControl>();
        return *m_pHands;
    }

    std::unique_ptr<CMutterControl> m_pHands;
    std::unique_ptr<desktoptest::Imv> m_pImv;
    std::unique_ptr<desktoptest::CTestBackend> m_pBackend;
};

} // namespace

std::unique_ptr<ITestDesktop> MakeGnomeTestDesktop()
{
    return std::make_unique<CGnomeTestDesktop>();
}
