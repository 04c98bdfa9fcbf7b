// A headless KWin (1280 x 800, one virtual output) that trusts this test as it trusts the
// installed program, imv full screen. Every grab also tells why it would have failed.
#include <gtest/gtest.h>

#include <memory>

#include "imv.h"
#include "platform/kwin/kwinscreen.h"
#include "testbackend.h"
#include "testdesktop.h"

namespace {

class CKWinTestDesktop : public ITestDesktop {
public:
    ScreenSize GetSessionSize() const override { return {1280, 800}; }
    void ShowMap(const IMapPicture& picture) override
    {
        m_pImv = std::make_unique<desktoptest::Imv>(picture, std::vector<std::string>{"-f"});
    }
    IPlatformBackend* StartBackend() override
    {
        m_pBackend = std::make_unique<desktoptest::CTestBackend>(PlatformKind::KWin);
        return m_pBackend->IsStarted() ? &m_pBackend->Get() : nullptr;
    }
    std::unique_ptr<CScreenBitmap> Grab(IScreen& screen, const CRect& rc) override
    {
        auto* pScreen = dynamic_cast<CKWinScreen*>(&screen);
        if (!pScreen) {
            ADD_FAILURE() << "the KWin backend grabs with something other than ScreenShot2";
            return screen.Grab(rc);
        }
        KWinGrabError error = KWinGrabError::Failed;
        std::string detail;
        auto bitmap = pScreen->Grab(rc, &error, &detail);
        EXPECT_TRUE(bitmap == nullptr || error == KWinGrabError::None) << detail;
        if (!bitmap)
            ADD_FAILURE() << "KWin: " << detail;
        return bitmap;
    }

private:
    std::unique_ptr<desktoptest::Imv> m_pImv;
    std::unique_ptr<desktoptest::CTestBackend> m_pBackend;
};

} // namespace

std::unique_ptr<ITestDesktop> MakeKWinTestDesktop()
{
    return std::make_unique<CKWinTestDesktop>();
}
