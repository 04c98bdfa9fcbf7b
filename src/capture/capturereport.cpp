#include "capture/capturereport.h"

#include <algorithm>
#include <initializer_list>

#include "text/uitext.h"

void CaptureReport::Clear()
{
    m_tiles.clear();
    m_redrags = 0;
    m_found = 0;
    m_regained = 0;
    m_bMapLost = false;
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
           CountUnsettled() == 0 && CountRedrags() == 0 && m_mapRight < 0 && m_mapBottom < 0 && !m_bMapLost;
}

int CaptureReport::FirstUncheckedTile() const
{
    for (std::size_t i = 0; i < m_tiles.size(); ++i)
        if (m_tiles[i].check == SeamCheck::Unverified || m_tiles[i].check == SeamCheck::Failed)
            return static_cast<int>(i);
    return -1;
}

std::optional<std::size_t> CaptureReport::FirstUnvouchedIndex() const
{
    for (std::size_t i = 0; i < m_tiles.size(); ++i)
        if (m_tiles[i].check == SeamCheck::Unverified || m_tiles[i].check == SeamCheck::Failed)
            return i;
    return std::nullopt;
}

std::optional<TileRecord> CaptureReport::FirstUnvouchedTile() const
{
    const std::optional<std::size_t> i = FirstUnvouchedIndex();
    if (!i)
        return std::nullopt;
    return m_tiles[*i];
}

TilePlaceInWalk CaptureReport::PlaceInWalk(std::size_t index) const
{
    // Counted from the drags rather than from pixels: a corrected tile stands a few pixels off its
    // grid place, and the last column (row) is flush with the map's edge, a short step away.
    TilePlaceInWalk place{static_cast<int>(index) + 1, 1, 1};
    for (std::size_t i = 1; i <= index && i < m_tiles.size(); ++i) {
        switch (m_tiles[i].direction) {
        case DragDirection::Down:
            ++place.row;
            break;
        case DragDirection::Up:
            --place.row;
            break;
        case DragDirection::Right:
            ++place.column;
            break;
        case DragDirection::Left:
            --place.column;
            break;
        default:
            break;
        }
    }
    return place;
}

namespace {

// The text with %1, %2, ... replaced by args in one pass, so an argument holding "%2" stays as it is.
std::string Fill(const char* marked, std::initializer_list<std::string> args)
{
    const std::string text = TrText(marked);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t n = i + 1 < text.size() ? static_cast<std::size_t>(text[i + 1] - '0') : 0;
        if (text[i] == '%' && n >= 1 && n <= args.size()) {
            out += *(args.begin() + (n - 1));
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string Num(int v)
{
    return std::to_string(v);
}

// The tiles a sentence names, one after the other; past the first kNamedTiles only how many more,
// so that a featureless map's hundreds of doubtful seams still make a sentence one can read.
constexpr std::size_t kNamedTiles = 10;
std::string TileList(const std::vector<std::string>& items)
{
    std::string list;
    for (std::size_t i = 0; i < items.size() && i < kNamedTiles; ++i)
        list = list.empty() ? items[i] : Fill(QT_TRANSLATE_NOOP("Tr", "%1、%2"), {list, items[i]});
    if (items.size() > kNamedTiles)
        list =
            Fill(QT_TRANSLATE_NOOP("Tr", "%1及另外 %2 幅"), {list, Num(static_cast<int>(items.size() - kNamedTiles))});
    return list;
}

std::string Signed(int v)
{
    return (v > 0 ? "+" : "") + std::to_string(v);
}

} // namespace

std::string CaptureReport::Summary(int typedWidth, int typedHeight) const
{
    std::string s =
        Fill(QT_TRANSLATE_NOOP("Tr", "共 %1 幅：已核对 %2，已校正 %3，未核对 %4，未稳定 %5，失败 %6。"),
             {Num(static_cast<int>(m_tiles.size())), Num(Count(SeamCheck::Verified)), Num(Count(SeamCheck::Corrected)),
              Num(Count(SeamCheck::Unverified)), Num(CountUnsettled()), Num(Count(SeamCheck::Failed))});
    std::vector<std::string> corrected, unverified;
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
        const TileRecord& t = m_tiles[i];
        if (t.check == SeamCheck::Corrected)
            corrected.push_back(Fill(QT_TRANSLATE_NOOP("Tr", "第 %1 幅（%2, %3）"),
                                     {Num(static_cast<int>(i) + 1), Signed(t.offsetX), Signed(t.offsetY)}));
        else if (t.check == SeamCheck::Unverified)
            unverified.push_back(Fill(QT_TRANSLATE_NOOP("Tr", "第 %1 幅"), {Num(static_cast<int>(i) + 1)}));
    }
    if (!corrected.empty())
        s += "\n" + Fill(QT_TRANSLATE_NOOP("Tr", "校正的幅与偏移：%1。"), {TileList(corrected)});
    // Each tile is checked against the one before it only: after a seam that could not be checked,
    // every later tile may agree with its neighbour and still stand a whole step off the map.
    if (!unverified.empty())
        s += "\n" + Fill(QT_TRANSLATE_NOOP(
                             "Tr", "未能核对与前一幅的拼接：%1。从这些幅起，后面的部分可能整体错位，请查看拼图。"),
                         {TileList(unverified)});
    if (m_redrags > 0)
        s += "\n" + Fill(QT_TRANSLATE_NOOP("Tr", "地图程序漏掉了 %1 次拖曳，已重新拖曳。"), {Num(m_redrags)});
    if (m_found + m_regained > 0)
        s += "\n" + Fill(QT_TRANSLATE_NOOP("Tr", "有 %1 步地图停在了别处，已找到并拖回需要的位置。"),
                         {Num(m_found + m_regained)});
    if (m_bMapLost)
        s += "\n" + Fill(QT_TRANSLATE_NOOP("Tr", "第 %1 幅之后的拖曳使地图再也找不回来，抓图在此停止。"),
                         {Num(static_cast<int>(m_tiles.size()))});
    if (m_mapRight >= 0)
        s += "\n" + Fill(QT_TRANSLATE_NOOP("Tr", "地图在宽度 %1 处到头，比输入的 %2 短。"),
                         {Num(m_mapRight), Num(typedWidth)});
    if (m_mapBottom >= 0)
        s += "\n" + Fill(QT_TRANSLATE_NOOP("Tr", "地图在高度 %1 处到头，比输入的 %2 短。"),
                         {Num(m_mapBottom), Num(typedHeight)});
    return s;
}
