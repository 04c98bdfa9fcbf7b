#include "platform/kwin/kglobalaccelhotkeys.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QList>

#include "platform/hotkeyforward.h"
#include "text/uitext.h"

namespace {

constexpr int kKeypad = Qt::KeypadModifier;

const char kService[] = "org.kde.kglobalaccel";
const char kPath[] = "/kglobalaccel";
const char kInterface[] = "org.kde.KGlobalAccel";
const char kComponent[] = "tilmak";
// setShortcut's flags: the keys are the action's defaults; they are its present keys, not the
// ones the daemon kept from an earlier run.
constexpr uint kIsDefault = 1;
constexpr uint kSetPresent = 2;
constexpr uint kNoAutoloading = 4;

QDBusMessage Call(const char* method, const QList<QVariant>& args)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kInterface), QString::fromLatin1(method));
    call.setArguments(args);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
}

bool Answered(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

int KGlobalAccelKey(int modifiers, int vk)
{
    int key = 0;
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        key = vk; // the toolkit's codes of digits and letters are their characters
    else if (vk >= 0x70 && vk <= 0x87)
        key = Qt::Key_F1 + (vk - 0x70);
    else if (vk >= 0x60 && vk <= 0x69)
        key = kKeypad | (Qt::Key_0 + (vk - 0x60));
    else {
        struct Pair {
            int vk;
            int key;
        };
        static constexpr Pair kKeys[] = {
            {0x08, Qt::Key_Backspace},
            {0x09, Qt::Key_Tab},
            {0x0D, Qt::Key_Return},
            {0x13, Qt::Key_Pause},
            {0x1B, Qt::Key_Escape},
            {0x20, Qt::Key_Space},
            {0x21, Qt::Key_PageUp},
            {0x22, Qt::Key_PageDown},
            {0x23, Qt::Key_End},
            {0x24, Qt::Key_Home},
            {0x25, Qt::Key_Left},
            {0x26, Qt::Key_Up},
            {0x27, Qt::Key_Right},
            {0x28, Qt::Key_Down},
            {0x2C, Qt::Key_Print},
            {0x2D, Qt::Key_Insert},
            {0x2E, Qt::Key_Delete},
            {0x6A, kKeypad | Qt::Key_Asterisk},
            {0x6B, kKeypad | Qt::Key_Plus},
            {0x6D, kKeypad | Qt::Key_Minus},
            {0x6E, kKeypad | Qt::Key_Period},
            {0x6F, kKeypad | Qt::Key_Slash},
            {0xBA, Qt::Key_Semicolon},
            {0xBB, Qt::Key_Equal},
            {0xBC, Qt::Key_Comma},
            {0xBD, Qt::Key_Minus},
            {0xBE, Qt::Key_Period},
            {0xBF, Qt::Key_Slash},
            {0xC0, Qt::Key_QuoteLeft},
            {0xDB, Qt::Key_BracketLeft},
            {0xDC, Qt::Key_Backslash},
            {0xDD, Qt::Key_BracketRight},
            {0xDE, Qt::Key_Apostrophe},
        };
        for (const Pair& p : kKeys)
            if (p.vk == vk)
                key = p.key;
    }
    if (!key)
        return 0;
    if (modifiers & 1)
        key |= int(Qt::AltModifier);
    if (modifiers & 2)
        key |= int(Qt::ControlModifier);
    if (modifiers & 4)
        key |= int(Qt::ShiftModifier);
    return key;
}

std::unique_ptr<CKGlobalAccelHotKeys> CKGlobalAccelHotKeys::Create(NameOf nameOf)
{
    QDBusConnectionInterface* pBus = QDBusConnection::sessionBus().interface();
    if (!pBus || !pBus->isServiceRegistered(QString::fromLatin1(kService)).value())
        return nullptr;
    return std::unique_ptr<CKGlobalAccelHotKeys>(new CKGlobalAccelHotKeys(std::move(nameOf)));
}

CKGlobalAccelHotKeys::~CKGlobalAccelHotKeys()
{
    while (!m_keys.empty())
        UnregisterHotKey(m_keys.begin()->first);
}

bool CKGlobalAccelHotKeys::Listen()
{
    if (m_bListening)
        return true;
    const QDBusMessage reply = Call("getComponent", {QString::fromLatin1(kComponent)});
    if (!Answered(reply) || reply.arguments().isEmpty())
        return false;
    const QString path = qdbus_cast<QDBusObjectPath>(reply.arguments().front()).path();
    m_bListening = QDBusConnection::sessionBus().connect(
        QString::fromLatin1(kService), path, QStringLiteral("org.kde.kglobalaccel.Component"),
        QStringLiteral("globalShortcutPressed"), this, SLOT(OnPressed(QString, QString, qlonglong)));
    return m_bListening;
}

int CKGlobalAccelHotKeys::RegisterHotKey(int id, int modifiers, int vk)
{
    const char* name = HotKeyForwardName(id);
    const int key = KGlobalAccelKey(modifiers, vk);
    if (!*name || !key || m_keys.count(id))
        return 0;
    const QStringList action{QString::fromLatin1(kComponent), QString::fromLatin1(name),
                             QString::fromStdString(TrText(QT_TRANSLATE_NOOP("Tr", "抓图"))),
                             QString::fromStdString(m_nameOf ? m_nameOf(id) : std::string(name))};
    if (!Answered(Call("doRegister", {action})))
        return 0;
    const QVariant keys = QVariant::fromValue(QList<int>{key});
    Call("setShortcut", {action, keys, kIsDefault});
    const QDBusMessage reply = Call("setShortcut", {action, keys, kSetPresent | kNoAutoloading});
    const QList<int> got = Answered(reply) && !reply.arguments().isEmpty()
                               ? qdbus_cast<QList<int>>(reply.arguments().front())
                               : QList<int>();
    if (!got.contains(key) || !Listen()) {
        // Another component holds the key: ours would never fire.
        Call("unregister", {QString::fromLatin1(kComponent), QString::fromLatin1(name)});
        return 0;
    }
    m_keys[id] = key;
    return 1;
}

void CKGlobalAccelHotKeys::UnregisterHotKey(int id)
{
    if (!m_keys.erase(id))
        return;
    Call("unregister", {QString::fromLatin1(kComponent), QString::fromLatin1(HotKeyForwardName(id))});
}

void CKGlobalAccelHotKeys::OnPressed(const QString& component, const QString& action, qlonglong)
{
    if (component != QLatin1String(kComponent))
        return;
    const int id = HotKeyIdFromForwardName(action.toStdString());
    if (id && m_keys.count(id) && m_handler)
        m_handler(id);
}
