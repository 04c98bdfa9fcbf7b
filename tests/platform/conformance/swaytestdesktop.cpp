// A headless sway (1280 x 800, one output at scale 1), imv filling its output as its only tiled
// window.
#include <memory>

#include "imv.h"
#include "testbackend.h"
#include "testdesktop.h"

namespace {

class CSwayTestDesktop : public ITestDesktop {
public:
    ScreenSize GetSessionSize() const override { return {1280, 800}; }
    void ShowMap(const IMapPicture& picture) override { m_pImv = std::make_unique<desktoptest::Imv>(picture); }
    IPlatformBackend* StartBackend() override
    {
        m_pBackend = std::make_unique<desktoptest::CTestBackend>(PlatformKind::Wlroots);
        return m_pBackend->IsStarted() ? &m_pBackend->Get() : nullptr;
    }

private:
    std::unique_ptr<desktoptest::Imv> m_pImv;
    std::unique_ptr<desktoptest::CTestBackend> m_pBackend;
};

} // namespace

std::unique_ptr<ITestDesktop> MakeSwayTestDesktop()
{
    return std::make_unique<CSwayTestDesktop>();
}
