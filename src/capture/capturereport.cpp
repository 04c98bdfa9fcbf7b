#include "capture/capturereport.h"

#include <algorithm>

void CaptureReport::Clear()
{
    m_tiles.clear();
    m_redrags = 0;
    m_mapRight = -1;
    m_mapBottom = -1;
}

void CaptureReport::SetMapEnd(int right, int bottom)
{
    if (right >= 0)
        m_mapRight = right;
    if (bottom >= 0)
        m_mapBottom = bottom;
}

int CaptureReport::Count(SeamCheck check) const
{
    return static_cast<int>(
        std::count_if(m_tiles.begin(), m_tiles.end(), [check](const TileRecord& t) { return t.check == check; }));
}

int CaptureReport::CountUnsettled() const
{
    return static_cast<int>(
        std::count_if(m_tiles.begin(), m_tiles.end(), [](const TileRecord& t) { return t.unsettled; }));
}

bool CaptureReport::IsClean() const
{
    return Count(SeamCheck::Verified) + Count(SeamCheck::First) == static_cast<int>(m_tiles.size()) &&
           CountUnsettled() == 0 && CountRedrags() == 0 && m_mapRight < 0 && m_mapBottom < 0;
}

std::string CaptureReport::Summary(int typedWidth, int typedHeight) const
{
    const auto n = [](int v) { return std::to_string(v); };
    const auto signedNum = [](int v) { return (v > 0 ? "+" : "") + std::to_string(v); };
    std::string s = "共 " + n(static_cast<int>(m_tiles.size())) + " 幅：已核对 " + n(Count(SeamCheck::Verified)) +
                    "，已校正 " + n(Count(SeamCheck::Corrected));
    if (Count(SeamCheck::Corrected) > 0) {
        s += "（";
        bool first = true;
        for (const TileRecord& t : m_tiles) {
            if (t.check != SeamCheck::Corrected)
                continue;
            s += (first ? "" : "、") + std::string("第 ") + n(static_cast<int>(&t - m_tiles.data()) + 1) + " 幅 " +
                 signedNum(t.offsetX) + "," + signedNum(t.offsetY);
            first = false;
        }
        s += "）";
    }
    s += "，未核对 " + n(Count(SeamCheck::Unverified)) + "，未稳定 " + n(CountUnsettled()) + "，失败 " +
         n(Count(SeamCheck::Failed)) + "。";
    if (CountRedrags() > 0)
        s += "地图程序漏掉了 " + n(CountRedrags()) + " 次拖曳，已重新拖曳。";
    if (m_mapRight >= 0)
        s += "地图在宽度 " + n(m_mapRight) + " 处到头，比输入的 " + n(typedWidth) + " 短。";
    if (m_mapBottom >= 0)
        s += "地图在高度 " + n(m_mapBottom) + " 处到头，比输入的 " + n(typedHeight) + " 短。";
    return s;
}
