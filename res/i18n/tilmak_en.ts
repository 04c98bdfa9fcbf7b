<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Tr</name>
    <message>
        <source>关于 Tilmak</source>
        <translation>About Tilmak</translation>
    </message>
    <message>
        <source>Quorvel 1.0 版</source>
        <translation>Quorvel Version 1.0</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>文件(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>编辑(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>查看(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>抓图</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>新建(&amp;N)	Ctrl+N</source>
        <translation>&amp;New	Ctrl+N</translation>
    </message>
    <message>
        <source>建立新文档</source>
        <translation>Create a new document</translation>
    </message>
    <message>
        <source>新建</source>
        <translation>New</translation>
    </message>
    <message>
        <source>打开一个现有文档</source>
        <translation>Open an existing document</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>保存(&amp;S)	Ctrl+S</source>
        <translation>&amp;Save	Ctrl+S</translation>
    </message>
    <message>
        <source>保存活动文档</source>
        <translation>Save the active document</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>另存为(&amp;A)...</source>
        <translation>Save &amp;As...</translation>
    </message>
    <message>
        <source>将活动文档以一个新文件名保存</source>
        <translation>Save the active document with a new name</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>最近文件</source>
        <translation>Recent File</translation>
    </message>
    <message>
        <source>打开该文档</source>
        <translation>Open this document</translation>
    </message>
    <message>
        <source>退出(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>退出应用程序；提示保存文档</source>
        <translation>Quit the application; prompts to save documents</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>剪切(&amp;T)	Ctrl+X</source>
        <translation>Cu&amp;t	Ctrl+X</translation>
    </message>
    <message>
        <source>剪切被选对象并将其置于剪贴板上</source>
        <translation>Cut the selection and put it on the Clipboard</translation>
    </message>
    <message>
        <source>剪切</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>复制(&amp;C)	Ctrl+C</source>
        <translation>&amp;Copy	Ctrl+C</translation>
    </message>
    <message>
        <source>复制被选对象并将其置于剪贴板上</source>
        <translation>Copy the selection and put it on the Clipboard</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>粘贴(&amp;P)	Ctrl+V</source>
        <translation>&amp;Paste	Ctrl+V</translation>
    </message>
    <message>
        <source>插入剪贴板内容</source>
        <translation>Insert Clipboard contents</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>清除所有内容</source>
        <translation>Clear everything</translation>
    </message>
    <message>
        <source>撤消最后一步操作</source>
        <translation>Undo the last action</translation>
    </message>
    <message>
        <source>撤消</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>切换到下一个窗格</source>
        <translation>Switch to the next window pane</translation>
    </message>
    <message>
        <source>下一窗格</source>
        <translation>Next Pane</translation>
    </message>
    <message>
        <source>切换回前一个窗格</source>
        <translation>Switch back to the previous window pane</translation>
    </message>
    <message>
        <source>前一窗格</source>
        <translation>Previous Pane</translation>
    </message>
    <message>
        <source>工具栏(&amp;T)</source>
        <translation>&amp;Toolbar</translation>
    </message>
    <message>
        <source>显示或隐藏工具栏</source>
        <translation>Show or hide the toolbar</translation>
    </message>
    <message>
        <source>显隐工具栏</source>
        <translation>Toggle Toolbar</translation>
    </message>
    <message>
        <source>状态栏(&amp;S)</source>
        <translation>&amp;Status Bar</translation>
    </message>
    <message>
        <source>显示或隐藏状态栏</source>
        <translation>Show or hide the status bar</translation>
    </message>
    <message>
        <source>显隐状态栏</source>
        <translation>Toggle Status Bar</translation>
    </message>
    <message>
        <source>放大</source>
        <translation>Zoom In</translation>
    </message>
    <message>
        <source>放大地图</source>
        <translation>Zoom in on the map</translation>
    </message>
    <message>
        <source>缩小</source>
        <translation>Zoom Out</translation>
    </message>
    <message>
        <source>缩小地图</source>
        <translation>Zoom out of the map</translation>
    </message>
    <message>
        <source>抓图向导</source>
        <translation>Capture Wizard</translation>
    </message>
    <message>
        <source>引导您完成全部抓图操作</source>
        <translation>Guides you through the whole capture</translation>
    </message>
    <message>
        <source>向导</source>
        <translation>Wizard</translation>
    </message>
    <message>
        <source>区域设定</source>
        <translation>Set Region</translation>
    </message>
    <message>
        <source>设定抓图区域</source>
        <translation>Set the capture region</translation>
    </message>
    <message>
        <source>宽度设定</source>
        <translation>Set Width</translation>
    </message>
    <message>
        <source>设定地图总宽度</source>
        <translation>Set the map&apos;s total width</translation>
    </message>
    <message>
        <source>高度设定</source>
        <translation>Set Height</translation>
    </message>
    <message>
        <source>设定地图总高度</source>
        <translation>Set the map&apos;s total height</translation>
    </message>
    <message>
        <source>开始抓图</source>
        <translation>Start Capture</translation>
    </message>
    <message>
        <source>选项</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>设定参数和快捷键</source>
        <translation>Set the parameters and hotkeys</translation>
    </message>
    <message>
        <source>目录</source>
        <translation>Contents</translation>
    </message>
    <message>
        <source>显示帮助文件</source>
        <translation>Show the help</translation>
    </message>
    <message>
        <source>关于(&amp;A)...</source>
        <translation>&amp;About...</translation>
    </message>
    <message>
        <source>显示程序信息，版本号和版权</source>
        <translation>Display program information, version number and copyright</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Quorvel
地图
抓图
TIFF文件 (*.tif)
.tif
Tilmak.Document
Tilmak Document</source>
        <translation>Quorvel
Map
Capture
TIFF Files (*.tif)
.tif
Tilmak.Document
Tilmak Document</translation>
    </message>
    <message>
        <source>就绪</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>大写</source>
        <translation>CAP</translation>
    </message>
    <message>
        <source>数字</source>
        <translation>NUM</translation>
    </message>
    <message>
        <source>滚动</source>
        <translation>SCRL</translation>
    </message>
    <message>
        <source>抓图 帮助</source>
        <translation>Capture Help</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>后退</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>前进</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>&lt;h3&gt;找不到帮助文件&lt;/h3&gt;&lt;p&gt;没有找到帮助页 %1。帮助页应位于程序所在目录的 help 文件夹中，或安装目录的 share/tilmak/help 中。&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Help not found&lt;/h3&gt;&lt;p&gt;The help page %1 was not found. The help pages belong in the folder help beside the program, or in share/tilmak/help of the installation.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>工具栏</source>
        <translation>Toolbar</translation>
    </message>
    <message>
        <source>无法注册全局热键。</source>
        <translation>The system-wide hotkeys cannot be registered.</translation>
    </message>
    <message>
        <source>请输入一个整数。</source>
        <translation>Please enter an integer.</translation>
    </message>
    <message>
        <source>请输入一个正整数。</source>
        <translation>Please enter a positive integer.</translation>
    </message>
    <message>
        <source>请输入一个数字。</source>
        <translation>Please enter a number.</translation>
    </message>
    <message>
        <source>请输入一个在 %1 和 %2 之间的整数。</source>
        <translation>Please enter an integer between %1 and %2.</translation>
    </message>
    <message>
        <source>请输入一个在 %1 和 %2 之间的数字。</source>
        <translation>Please enter a number between %1 and %2.</translation>
    </message>
    <message>
        <source>请输入不超过 %1 个字符。</source>
        <translation>Please enter no more than %1 characters.</translation>
    </message>
    <message>
        <source>无标题</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>将改动保存到 %1？</source>
        <translation>Save changes to %1?</translation>
    </message>
    <message>
        <source>保存文档失败。</source>
        <translation>Failed to save document.</translation>
    </message>
    <message>
        <source>磁盘已满。</source>
        <translation>The disk is full.</translation>
    </message>
    <message>
        <source>超出了磁盘配额。</source>
        <translation>The disk quota is exceeded.</translation>
    </message>
    <message>
        <source>文件超出了允许的大小。</source>
        <translation>The file is larger than allowed.</translation>
    </message>
    <message>
        <source>没有写入权限。</source>
        <translation>No permission to write there.</translation>
    </message>
    <message>
        <source>文件夹不存在。</source>
        <translation>The folder does not exist.</translation>
    </message>
    <message>
        <source>路径中有一部分不是文件夹。</source>
        <translation>A part of the path is not a folder.</translation>
    </message>
    <message>
        <source>磁盘是只读的。</source>
        <translation>The disk is read-only.</translation>
    </message>
    <message>
        <source>这个名称是一个文件夹。</source>
        <translation>That name is a folder.</translation>
    </message>
    <message>
        <source>文件名太长。</source>
        <translation>The file name is too long.</translation>
    </message>
    <message>
        <source>读写磁盘时出错。</source>
        <translation>The disk could not be read or written.</translation>
    </message>
    <message>
        <source>内存不足。</source>
        <translation>Not enough memory.</translation>
    </message>
    <message>
        <source>打开文档失败。</source>
        <translation>Failed to open document.</translation>
    </message>
    <message>
        <source>所有文件 (*.*)</source>
        <translation>All Files (*.*)</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>是(&amp;Y)</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>否(&amp;N)</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>&lt; 上一步(&amp;B)</source>
        <translation>&lt; &amp;Back</translation>
    </message>
    <message>
        <source>下一步(&amp;N) &gt;</source>
        <translation>&amp;Next &gt;</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Finish</translation>
    </message>
    <message>
        <source>找不到 X 显示：环境变量 DISPLAY 没有设置。

抓图需要读取屏幕内容并向地图程序发送鼠标拖曳，只能在 X11 桌面会话中运行。请在 X11 桌面中启动本程序；从终端或远程登录启动时，请先设置 DISPLAY，例如 DISPLAY=:0。</source>
        <translation>No X display: the environment variable DISPLAY is not set.

The capture reads the screen and sends mouse drags to the map program, so it runs only in an X11 desktop session. Start the program in an X11 desktop; when you start it from a terminal or a remote login, set DISPLAY first, for example DISPLAY=:0.</translation>
    </message>
    <message>
        <source>无法连接到 X 显示“%1”。

请确认该 X 服务器正在运行，并且允许当前用户连接（检查 DISPLAY 和 XAUTHORITY 的设置）。</source>
        <translation>Cannot connect to the X display &quot;%1&quot;.

Make sure that this X server is running and lets the current user connect (check DISPLAY and XAUTHORITY).</translation>
    </message>
    <message>
        <source>当前是 Wayland 会话，但没有可用的 X 显示（XWayland）。

Wayland 不允许一个程序读取其他程序的画面、模拟鼠标或注册全局热键，因此抓图无法在其中工作。请注销后在登录界面选择 X11 会话（例如“GNOME on Xorg”）再运行本程序；或者启用 XWayland，并让地图程序也以 X11 方式运行。</source>
        <translation>This is a Wayland session without an X display (XWayland).

Wayland lets no program read the pictures of other programs, fake the mouse or register system-wide hotkeys, so the capture cannot work there. Log out and choose an X11 session on the login screen (for example &quot;GNOME on Xorg&quot;) before you run the program again; or enable XWayland and run the map program as an X11 program too.</translation>
    </message>
    <message>
        <source>X 显示“%1”不支持 XTEST 扩展，无法向地图程序发送鼠标拖曳。

请在启用了 XTEST 的 X 服务器上运行本程序（Xorg 默认启用；Xvfb 不要加 -extension XTEST 或 -tst 参数）。</source>
        <translation>The X display &quot;%1&quot; does not support the XTEST extension, so no mouse drags can be sent to the map program.

Run the program on an X server with XTEST enabled (Xorg enables it by default; do not give Xvfb the arguments -extension XTEST or -tst).</translation>
    </message>
    <message>
        <source>当前的 X 显示由 XWayland 提供：只能抓取以 X11 方式运行的地图程序。Wayland 程序的窗口在截图中是黑色的，也收不到模拟的鼠标拖曳。请让地图程序以 X11 方式运行，或改用 X11 会话。</source>
        <translation>This X display is provided by XWayland: only map programs that run as X11 programs can be captured. Windows of Wayland programs are black in a screen grab and receive no faked mouse drags. Run the map program as an X11 program, or use an X11 session.</translation>
    </message>
    <message>
        <source>向地图右侧拖曳1屏</source>
        <translation>Move 1 screen right</translation>
    </message>
    <message>
        <source>向地图左侧拖曳1屏</source>
        <translation>Move 1 screen left</translation>
    </message>
    <message>
        <source>向地图下方拖曳1屏</source>
        <translation>Move 1 screen down</translation>
    </message>
    <message>
        <source>向地图上方拖曳1屏</source>
        <translation>Move 1 screen up</translation>
    </message>
    <message>
        <source>向地图右侧拖曳1/10屏</source>
        <translation>Move 1/10 screen right</translation>
    </message>
    <message>
        <source>向地图左侧拖曳1/10屏</source>
        <translation>Move 1/10 screen left</translation>
    </message>
    <message>
        <source>向地图下方拖曳1/10屏</source>
        <translation>Move 1/10 screen down</translation>
    </message>
    <message>
        <source>向地图上方拖曳1/10屏</source>
        <translation>Move 1/10 screen up</translation>
    </message>
    <message>
        <source>自动截屏+拖曳 开启</source>
        <translation>Automatic grab + drag on</translation>
    </message>
    <message>
        <source>自动截屏+拖曳 关闭</source>
        <translation>Automatic grab + drag off</translation>
    </message>
    <message>
        <source>截屏+拖曳</source>
        <translation>Grab + drag</translation>
    </message>
    <message>
        <source>截屏</source>
        <translation>Grab</translation>
    </message>
    <message>
        <source>抓图区域已改变，原有内容将全部清除</source>
        <translation>The capture region has changed: everything captured so far will be cleared</translation>
    </message>
    <message>
        <source>地图宽度设定</source>
        <translation>Map Width</translation>
    </message>
    <message>
        <source>指定地图总宽度:</source>
        <translation>Known width:</translation>
    </message>
    <message>
        <source>检测地图总宽度:</source>
        <translation>Measured width:</translation>
    </message>
    <message>
        <source>如果地图总宽度未知，先切换到目标地图程序，将当前地图窗口拖到地图最左边的任一点（尽量选择有图形的位置，避免空白区域），然后用快捷键开始拖动地图，直到将当前地图窗口拖到地图最右边的任一点。注意：一旦开始用快捷键拖图就不要再用鼠标直接拖动地图；可以使用快捷键将地图上下拖动，以绕开地图上的空白区域；测量得到的总宽度应该略小于地图实际宽度，否则会造成地图拼接不准。</source>
        <translation>If the map&apos;s total width is unknown, switch to the map program and drag its map window to any point at the map&apos;s left edge (where the map shows something, not a blank area), then drag the map with the hotkeys until the window reaches the map&apos;s right edge. Once you drag with the hotkeys, do not drag the map with the mouse; the hotkeys can move it up and down around blank areas. The measured total should be a little less than the map&apos;s real width, or the pieces will not join exactly.</translation>
    </message>
    <message>
        <source>请先指定地图总宽度</source>
        <translation>Please set the map&apos;s total width first</translation>
    </message>
    <message>
        <source>地图总宽度已改变，原有内容将全部清除</source>
        <translation>The map&apos;s total width has changed: everything captured so far will be cleared</translation>
    </message>
    <message>
        <source>地图高度设定</source>
        <translation>Map Height</translation>
    </message>
    <message>
        <source>指定地图总高度:</source>
        <translation>Known height:</translation>
    </message>
    <message>
        <source>检测地图总高度:</source>
        <translation>Measured height:</translation>
    </message>
    <message>
        <source>如果地图总高度未知，先切换到目标地图程序，将当前地图窗口拖到地图最上边的任一点（尽量选择有图形的位置，避免空白区域），然后用快捷键开始拖动地图，直到将当前地图窗口拖到地图最下边的任一点。注意：一旦开始用快捷键拖图就不要再用鼠标直接拖动地图；可以用快捷键左右拖动，以绕开地图上空白区域；测量得到的总高度应该略小于地图实际高度，否则会造成地图拼接不准。</source>
        <translation>If the map&apos;s total height is unknown, switch to the map program and drag its map window to any point at the map&apos;s top edge (where the map shows something, not a blank area), then drag the map with the hotkeys until the window reaches the map&apos;s bottom edge. Once you drag with the hotkeys, do not drag the map with the mouse; the hotkeys can move it left and right around blank areas. The measured total should be a little less than the map&apos;s real height, or the pieces will not join exactly.</translation>
    </message>
    <message>
        <source>请先指定地图总高度</source>
        <translation>Please set the map&apos;s total height first</translation>
    </message>
    <message>
        <source>地图总高度已改变，原有内容将全部清除</source>
        <translation>The map&apos;s total height has changed: everything captured so far will be cleared</translation>
    </message>
    <message>
        <source>像素点</source>
        <translation>pixels</translation>
    </message>
    <message>
        <source>清零</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>

可使用的快捷键：</source>
        <translation>

Hotkeys you can use:</translation>
    </message>
    <message>
        <source>1位(黑白)</source>
        <translation>1 bit (black and white)</translation>
    </message>
    <message>
        <source>4位(16色)</source>
        <translation>4 bits (16 colours)</translation>
    </message>
    <message>
        <source>8位(256色)</source>
        <translation>8 bits (256 colours)</translation>
    </message>
    <message>
        <source>24位(16M色)</source>
        <translation>24 bits (16M colours)</translation>
    </message>
    <message>
        <source>参数</source>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>截屏前的等待时间:</source>
        <translation>Wait before each grab:</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>s</translation>
    </message>
    <message>
        <source>每像素点位数:</source>
        <translation>Bits per pixel:</translation>
    </message>
    <message>
        <source>相邻两幅截屏之间重叠</source>
        <translation>Grab overlap</translation>
    </message>
    <message>
        <source>无法保存设置</source>
        <translation>Cannot save the settings</translation>
    </message>
    <message>
        <source>抓图区域</source>
        <translation>Capture Region</translation>
    </message>
    <message>
        <source>点击[区域设定]按钮开始设定抓图的区域大小和位置</source>
        <translation>Click [Set Region] to set the capture region</translation>
    </message>
    <message>
        <source>请先指定抓图区域</source>
        <translation>Please set the capture region first</translation>
    </message>
    <message>
        <source>左</source>
        <translation>L</translation>
    </message>
    <message>
        <source>上</source>
        <translation>T</translation>
    </message>
    <message>
        <source>右</source>
        <translation>R</translation>
    </message>
    <message>
        <source>下</source>
        <translation>B</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>How to</translation>
    </message>
    <message>
        <source>拖动本窗体、改变窗体大小，使得窗体大小（包括顶端菜单栏）与抓图区域完全重合。</source>
        <translation>Move and size this window, title bar included, to cover the capture region.</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>可以让窗体比抓图区域稍小，一定要避免将地图边框也包括在抓图区域内。</source>
        <translation>Better a little smaller than the region: never include the map&apos;s border.</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>快捷键</source>
        <translation>Hotkeys</translation>
    </message>
    <message>
        <source>现在请切换到目标地图软件，将地图窗口设置为拖动模式(通常是点击形状为一只手的图标)，先用鼠标将地图拖动到整张地图的左上角，然后用快捷键开始抓图。抓图期间请勿关闭本窗口

可使用的快捷键:
%1
%2
%3
%4</source>
        <translation>Now switch to the map program and set its map window to drag mode (usually the icon shaped like a hand), drag the map with the mouse to the top left corner of the whole map, then start the capture with the hotkeys. Do not close this window while capturing.

Hotkeys you can use:
%1
%2
%3
%4</translation>
    </message>
    <message>
        <source>内存不足，无法为 %1 像素的地图分配抓图内存，抓图无法进行。

请关闭其他程序后重试，或减小地图总宽度和总高度，或在选项中降低颜色位数。</source>
        <translation>Not enough memory for a map of %1 pixels: the capture cannot go on.

Close other programs and try again, or make the map&apos;s total width and height smaller, or choose fewer bits per pixel in the options.</translation>
    </message>
    <message>
        <source>无法为 %1 像素的地图准备抓图内存，抓图无法进行。

请检查地图总宽度和总高度是否正确，并确认程序能够读取屏幕。</source>
        <translation>The memory for a map of %1 pixels cannot be prepared: the capture cannot go on.

Check that the map&apos;s total width and height are right, and that the program can read the screen.</translation>
    </message>
    <message>
        <source>正在为抓图准备内存，请稍候...</source>
        <translation>Preparing the memory for the capture, please wait...</translation>
    </message>
    <message>
        <source>警告:抓图尚未完成。是否关闭抓图窗口？</source>
        <translation>Warning: the capture is not complete. Close the capture window?</translation>
    </message>
    <message>
        <source>长宽乘积超过了10000*10000，为节省内存，不再显示预览结果</source>
        <translation>The map is larger than 10000*10000 pixels: to save memory, no preview is shown</translation>
    </message>
    <message>
        <source>共 %1 幅：已核对 %2，已校正 %3，未核对 %4，未稳定 %5，失败 %6。</source>
        <translation>%1 tiles: %2 verified, %3 corrected, %4 unverified, %5 unsettled, %6 failed.</translation>
    </message>
    <message>
        <source>%1、%2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>第 %1 幅（%2, %3）</source>
        <translation>tile %1 (%2, %3)</translation>
    </message>
    <message>
        <source>校正的幅与偏移：%1。</source>
        <translation>Corrected tiles and offsets: %1.</translation>
    </message>
    <message>
        <source>地图程序漏掉了 %1 次拖曳，已重新拖曳。</source>
        <translation>The map program missed %1 drags, which were made again.</translation>
    </message>
    <message>
        <source>有 %1 步地图停在了别处，已找到并拖回需要的位置。</source>
        <translation>In %1 steps the map stopped elsewhere; it was found and dragged back to where it was needed.</translation>
    </message>
    <message>
        <source>第 %1 幅之后的拖曳使地图再也找不回来，抓图在此停止。</source>
        <translation>After tile %1 a drag moved the map where it could not be found again; the capture stopped there.</translation>
    </message>
    <message>
        <source>地图在宽度 %1 处到头，比输入的 %2 短。</source>
        <translation>The map ended at a width of %1, short of the typed %2.</translation>
    </message>
    <message>
        <source>地图在高度 %1 处到头，比输入的 %2 短。</source>
        <translation>The map ended at a height of %1, short of the typed %2.</translation>
    </message>
    <message>
        <source>等地图画完、不再变化再截屏（延时为最短等待）</source>
        <translation>Wait until the map is still (the delay is the least wait)</translation>
    </message>
    <message>
        <source>接缝(&amp;J)</source>
        <translation>S&amp;eams</translation>
    </message>
    <message>
        <source>在地图上显示或隐藏各幅之间接缝的核对结果</source>
        <translation>Show or hide over the map what the checks found at the seams between tiles</translation>
    </message>
    <message>
        <source>显隐接缝</source>
        <translation>Show or hide the seams</translation>
    </message>
    <message>
        <source>设置文件：%1</source>
        <translation>Settings file: %1</translation>
    </message>
    <message>
        <source>显示此帮助并退出</source>
        <translation>display this help and exit</translation>
    </message>
    <message>
        <source>显示版本信息并退出</source>
        <translation>output version information and exit</translation>
    </message>
    <message>
        <source>无法识别的选项“%1”</source>
        <translation>unrecognized option &apos;%1&apos;</translation>
    </message>
    <message>
        <source>选项“%1”不需要参数</source>
        <translation>option &apos;%1&apos; doesn&apos;t allow an argument</translation>
    </message>
    <message>
        <source>选项“%1”需要一个参数</source>
        <translation>option &apos;%1&apos; requires an argument</translation>
    </message>
    <message>
        <source>只能打开一个文件：“%1”多余</source>
        <translation>only one file can be opened: extra operand &apos;%1&apos;</translation>
    </message>
    <message>
        <source>用法：tilmak [选项]... [文件]</source>
        <translation>Usage: tilmak [OPTION]... [FILE]</translation>
    </message>
    <message>
        <source>从另一个程序中分屏抓取比屏幕大得多的地图，拼成一幅图并保存为 TIFF 文件。</source>
        <translation>Capture a map far larger than the screen from another program, screen by screen, into one picture saved as TIFF.</translation>
    </message>
    <message>
        <source>给出文件时，以该文件名打开文档。</source>
        <translation>With FILE, open the document under that file name.</translation>
    </message>
    <message>
        <source>请用“tilmak --help”查看更多信息。</source>
        <translation>Try &apos;tilmak --help&apos; for more information.</translation>
    </message>
    <message>
        <source>合成器不提供 wlroots 的屏幕复制接口（zwlr_screencopy_manager_v1）。</source>
        <translation>The compositor does not offer the wlroots screen-copy interface (zwlr_screencopy_manager_v1).</translation>
    </message>
    <message>
        <source>合成器不提供 wlroots 的虚拟指针接口（zwlr_virtual_pointer_manager_v1）。</source>
        <translation>The compositor does not offer the wlroots virtual-pointer interface (zwlr_virtual_pointer_manager_v1).</translation>
    </message>
    <message>
        <source>热键转发的套接字路径过长：%1</source>
        <translation>The socket path for forwarded hotkeys is too long: %1</translation>
    </message>
    <message>
        <source>另一个抓图程序已在接收 --hotkey 转发的热键。</source>
        <translation>Another running Tilmak already receives the hotkeys forwarded with --hotkey.</translation>
    </message>
    <message>
        <source>热键转发的路径已被其他文件占用：%1</source>
        <translation>The path for forwarded hotkeys is taken by another file: %1</translation>
    </message>
    <message>
        <source>无法创建热键转发的套接字：%1</source>
        <translation>Cannot create the socket for forwarded hotkeys: %1</translation>
    </message>
    <message>
        <source>无法在 %1 接收热键转发。</source>
        <translation>Cannot receive forwarded hotkeys at %1.</translation>
    </message>
    <message>
        <source>请在 --hotkey 后写出热键的名称：%1。</source>
        <translation>Write the name of a hotkey after --hotkey: %1.</translation>
    </message>
    <message>
        <source>没有名为“%1”的热键。</source>
        <translation>There is no hotkey named &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>可用的名称：%1。</source>
        <translation>The names are: %1.</translation>
    </message>
    <message>
        <source>抓图程序没有在运行，热键“%1”无处可送。请先启动抓图。</source>
        <translation>Tilmak is not running, so the hotkey &quot;%1&quot; has nowhere to go. Start Tilmak first.</translation>
    </message>
    <message>
        <source>抓图程序没有应答热键“%1”。</source>
        <translation>Tilmak did not answer the hotkey &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>抓图程序不认识热键“%1”。</source>
        <translation>Tilmak does not know the hotkey &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>环境变量 TILMAK_PLATFORM 的值“%1”无效，可用的值为 x11、wlroots、portal、kwin。</source>
        <translation>The value &quot;%1&quot; of the environment variable TILMAK_PLATFORM is not valid; the values are x11, wlroots, portal and kwin.</translation>
    </message>
    <message>
        <source>抓图无法在这个桌面上截屏和拖动地图。</source>
        <translation>Tilmak cannot grab the screen and drag the map on this desktop.</translation>
    </message>
    <message>
        <source>您可以：
· 在 X11 会话中运行抓图（登录时选择 Xorg/X11 会话）；
· 在 sway 等 wlroots 合成器中运行；
· 若地图程序是 X11 程序，设置环境变量 TILMAK_PLATFORM=x11 通过 XWayland 抓取；
· 若猜错了桌面，用 TILMAK_PLATFORM（x11、wlroots、portal、kwin）指定一种方式。</source>
        <translation>You can:
· run Tilmak in an X11 session (choose an Xorg/X11 session when you log in);
· run it on a wlroots compositor such as sway;
· if the map program is an X11 program, set the environment variable TILMAK_PLATFORM=x11 to capture it through XWayland;
· if the desktop was guessed wrongly, choose a way with TILMAK_PLATFORM (x11, wlroots, portal, kwin).</translation>
    </message>
    <message>
        <source>无法连接 Wayland 合成器（WAYLAND_DISPLAY 未设置或合成器没有应答）。</source>
        <translation>Cannot connect to the Wayland compositor (WAYLAND_DISPLAY is not set, or the compositor does not answer).</translation>
    </message>
    <message>
        <source>Wayland 合成器断开了连接。</source>
        <translation>The Wayland compositor closed the connection.</translation>
    </message>
    <message>
        <source>把热键 NAME 交给正在运行的程序后退出</source>
        <translation>hand the hotkey NAME to the running program and exit</translation>
    </message>
    <message>
        <source>PNG文件 (*.png)</source>
        <translation>PNG files (*.png)</translation>
    </message>
    <message>
        <source>正在保存 %1</source>
        <translation>Saving %1</translation>
    </message>
    <message>
        <source>已写入 %1 / %2 行</source>
        <translation>%1 of %2 rows written</translation>
    </message>
    <message>
        <source>已写入 %1 / %2 行，还需约 %3</source>
        <translation>%1 of %2 rows written, about %3 left</translation>
    </message>
    <message>
        <source>%1 小时 %2 分</source>
        <translation>%1 h %2 min</translation>
    </message>
    <message>
        <source>%1 分 %2 秒</source>
        <translation>%1 min %2 s</translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>上次的抓图没有保存就中断了（%1 x %2 像素的地图，已抓 %3 块）。

是否恢复这次抓图？恢复后可以保存；要从中断处继续，请保持地图程序中的地图位置不变，打开“开始抓图”后按自动抓图快捷键。选择“否”将丢弃这次抓图。</source>
        <translation>The last capture was interrupted before it was saved (a map of %1 x %2 pixels, %3 tiles captured).

Take this capture back? You can then save it; to go on from where it stopped, leave the map where it is in the map program, open &quot;Start Capture&quot; and press the automatic-capture hotkey. &quot;No&quot; discards the capture.</translation>
    </message>
    <message>
        <source>无法恢复上次的抓图：保存的数据不完整或无法读取。</source>
        <translation>The last capture cannot be taken back: what was kept of it is incomplete or cannot be read.</translation>
    </message>
    <message>
        <source>正在取消……</source>
        <translation>Cancelling…</translation>
    </message>
    <message>
        <source>

可使用的快捷键（标 * 的未能注册，可在 抓图 &gt; 选项 中更改）：</source>
        <translation>

Hotkeys you can use (* not registered: change it under Capture &gt; Options):</translation>
    </message>
    <message>
        <source>标 * 的快捷键未能注册（可能已被其他程序占用），按下没有作用。可关闭本窗口，在 抓图 &gt; 选项 中改用其他组合键。</source>
        <translation>The hotkeys marked * could not be registered (another program may hold them) and do nothing. Close this window and choose other keys under Capture &gt; Options.</translation>
    </message>
    <message>
        <source>您可以：
· 重新启动抓图，在桌面询问时选择要共享的显示器，打开“允许远程交互”，再点“共享”；
· 确认桌面门户（xdg-desktop-portal 及其桌面后端）和 PipeWire 正在运行；
· 在 X11 会话中运行抓图（登录时选择 Xorg/X11 会话）。</source>
        <translation>You can:
· start Tilmak again and, when the desktop asks, pick the monitor to share, turn on “Allow remote interaction” and click “Share”;
· make sure the desktop portal (xdg-desktop-portal with your desktop&apos;s backend) and PipeWire are running;
· run Tilmak in an X11 session (choose the Xorg/X11 session when you log in).</translation>
    </message>
    <message>
        <source>桌面门户不提供远程桌面（指针输入）和显示器的屏幕共享。</source>
        <translation>The desktop portal offers no remote desktop (pointer input) with a screen cast of a monitor.</translation>
    </message>
    <message>
        <source>您在桌面的询问中没有允许共享屏幕和远程控制，抓图无法截屏和拖动地图。</source>
        <translation>You did not allow screen sharing and remote control when the desktop asked, so Tilmak cannot grab the screen or drag the map.</translation>
    </message>
    <message>
        <source>桌面只共享了屏幕，没有允许远程交互，抓图无法拖动地图。</source>
        <translation>The desktop shares the screen but not remote interaction, so Tilmak cannot drag the map.</translation>
    </message>
    <message>
        <source>桌面关于共享屏幕和远程控制的询问没有得到回答。</source>
        <translation>The desktop&apos;s question about screen sharing and remote control was not answered.</translation>
    </message>
    <message>
        <source>桌面门户未能开始共享屏幕和远程控制（%1）。</source>
        <translation>The desktop portal could not start screen sharing and remote control (%1).</translation>
    </message>
    <message>
        <source>未能通过 PipeWire 收到共享屏幕的画面（%1）。</source>
        <translation>No picture of the shared screen came through PipeWire (%1).</translation>
    </message>
    <message>
        <source>抓图完成</source>
        <translation>Capture finished</translation>
    </message>
    <message>
        <source>在这个桌面上，热键由 X11 全局抓取送达。</source>
        <translation>On this desktop the hotkeys arrive as X11 global grabs.</translation>
    </message>
    <message>
        <source>在这个桌面上，热键作为 sway 的按键绑定（通过 IPC）送达。</source>
        <translation>On this desktop the hotkeys arrive as sway key bindings (over IPC).</translation>
    </message>
    <message>
        <source>这个桌面不让程序注册热键：请在桌面的键盘设置中为每个热键绑定命令“tilmak --hotkey 名称”（鼠标停在一行上可看到它的命令）。</source>
        <translation>This desktop lets no program register hotkeys: in its keyboard settings, bind each key to “tilmak --hotkey NAME” (hover over a row for its command).</translation>
    </message>
    <message>
        <source>X11 全局抓取</source>
        <translation>X11 global grab</translation>
    </message>
    <message>
        <source>sway 的 IPC 按键绑定</source>
        <translation>sway key binding over IPC</translation>
    </message>
    <message>
        <source>在桌面的键盘设置中绑定命令：%1</source>
        <translation>Bind in the desktop&apos;s keyboard settings: %1</translation>
    </message>
    <message>
        <source>桌面结束了屏幕共享（%1），抓图不能再截屏和拖动地图。

已截取的图像仍在，可以保存；请重新启动抓图以继续截取。</source>
        <translation>The desktop ended the screen sharing (%1): Tilmak can no longer grab the screen or drag the map.

What was captured stays and can be saved; start Tilmak again to capture more.</translation>
    </message>
    <message>
        <source>KWin 不信任这个抓图程序，不让它截屏（ScreenShot2）和模拟鼠标拖动地图（fake input）：KWin 只让桌面文件中声明了这些权限的程序使用它们。
  请用软件包安装抓图，从菜单或 /usr/bin/tilmak 启动（软件包的 tilmak.desktop 声明了权限）；若从别处运行抓图，把 tilmak.desktop 复制到 ~/.local/share/applications，将其中 Exec= 后的程序名改为这个抓图程序的完整路径，然后重新启动抓图。</source>
        <translation>KWin does not trust this copy of Tilmak: it lets it neither take screenshots (ScreenShot2) nor drag the map with a simulated mouse (fake input). KWin allows them only to programs whose desktop file declares them.
  Install Tilmak from its package and start it from the menu or as /usr/bin/tilmak (the package&apos;s tilmak.desktop declares them); to run Tilmak from elsewhere, copy tilmak.desktop to ~/.local/share/applications, change the program after Exec= to this Tilmak&apos;s full path, and start Tilmak again.</translation>
    </message>
    <message>
        <source>KWin 没有报告任何显示器。</source>
        <translation>KWin reports no monitor.</translation>
    </message>
    <message>
        <source>KWin 没有在会话总线上提供截屏接口（org.kde.KWin.ScreenShot2）。</source>
        <translation>KWin offers no screenshot interface (org.kde.KWin.ScreenShot2) on the session bus.</translation>
    </message>
    <message>
        <source>KWin 截屏得到的画面与所要的区域大小不同：显示器设置了缩放。请在系统设置中把显示器的缩放设为 100%，然后重新启动抓图。</source>
        <translation>KWin&apos;s screenshot came back at another size than the area asked for: the monitor is scaled. Set the monitor&apos;s scale to 100% in System Settings, then start Tilmak again.</translation>
    </message>
    <message>
        <source>KWin 的截屏接口（org.kde.KWin.ScreenShot2）没有送回画面。</source>
        <translation>KWin&apos;s screenshot interface (org.kde.KWin.ScreenShot2) sent back no picture.</translation>
    </message>
    <message>
        <source>KDE 的全局快捷键服务（kglobalaccel）没有应答，抓图无法注册全局热键。</source>
        <translation>KDE&apos;s global shortcut service (kglobalaccel) does not answer: Tilmak cannot register global hotkeys.</translation>
    </message>
    <message>
        <source>这个合成器不让抓图注册全局热键（sway 的 IPC 没有应答）。</source>
        <translation>This compositor does not let Tilmak register global hotkeys (sway&apos;s IPC does not answer).</translation>
    </message>
    <message>
        <source>请在桌面的键盘设置中把按键绑定到命令“tilmak --hotkey 名称”，名称为：%1。</source>
        <translation>Bind keys to the command &quot;tilmak --hotkey NAME&quot; in the desktop&apos;s keyboard settings; the names are: %1.</translation>
    </message>
    <message>
        <source>在这个桌面上，热键由 KDE 的全局快捷键服务（kglobalaccel）送达，系统设置的“快捷键”中也列出它们。</source>
        <translation>On this desktop the hotkeys come through KDE&apos;s global shortcut service (kglobalaccel); System Settings also lists them under Shortcuts.</translation>
    </message>
    <message>
        <source>KDE 全局快捷键（kglobalaccel）</source>
        <translation>KDE global shortcut (kglobalaccel)</translation>
    </message>
    <message>
        <source>第一幅</source>
        <translation>first tile</translation>
    </message>
    <message>
        <source>已核对</source>
        <translation>verified</translation>
    </message>
    <message>
        <source>已校正（%1, %2）</source>
        <translation>corrected (%1, %2)</translation>
    </message>
    <message>
        <source>未核对</source>
        <translation>unverified</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>%1，未稳定</source>
        <translation>%1, unsettled</translation>
    </message>
    <message>
        <source>上一步：%1</source>
        <translation>Last step: %1</translation>
    </message>
    <message>
        <source>第 %1 / %2 幅，第 %3 / %4 行</source>
        <translation>Tile %1 of %2, row %3 of %4</translation>
    </message>
    <message>
        <source>上一步：尚无</source>
        <translation>Last step: none yet</translation>
    </message>
    <message>
        <source>停止热键未设置（选项 &gt; 快捷键）</source>
        <translation>No stop hotkey set (Options &gt; Hotkeys)</translation>
    </message>
    <message>
        <source>按 %1 停止抓图</source>
        <translation>Press %1 to stop</translation>
    </message>
    <message>
        <source>抓图进度 %1/%2</source>
        <translation>Capture progress %1/%2</translation>
    </message>
    <message>
        <source>已用 %1，剩余时间估算中</source>
        <translation>Elapsed %1, estimating time left</translation>
    </message>
    <message>
        <source>已用 %1，约剩 %2</source>
        <translation>Elapsed %1, about %2 left</translation>
    </message>
    <message>
        <source>现在请切换到目标地图软件，将地图窗口设置为拖动模式(通常是点击形状为一只手的图标)。本次抓图接着中断的抓图继续：地图应停在中断时的位置，即抓图区域的左上角对准整张地图中距左边 %1 像素、距上边 %2 像素处（中断后没有再拖动过地图时，地图就停在那里），然后用快捷键继续抓图。抓图期间请勿关闭本窗口

可使用的快捷键:
%3
%4
%5
%6</source>
        <translation>Now switch to the map program and set its map window to drag mode (usually the icon shaped like a hand). This capture continues the one that was interrupted: the map must stand where it stopped, with the top left corner of the capture region on the whole map&apos;s pixel %1 from the left and %2 from the top (it is there if the map has not been dragged since), then continue the capture with the hotkeys. Do not close this window while capturing.

Hotkeys you can use:
%3
%4
%5
%6</translation>
    </message>
    <message>
        <source>内存不足，最后一幅没能抓入拼图，抓图已停止。

此前抓到的部分都还在拼图中，可以保存。请关闭其他程序释放内存后再继续抓图。</source>
        <translation>Not enough memory: the last tile could not go into the mosaic, and the capture has stopped.

Everything captured before is still in the mosaic and can be saved. Close other programs to free memory, then go on with the capture.</translation>
    </message>
    <message>
        <source>在这个桌面上，热键由桌面门户的全局快捷键送达：按哪个键由桌面决定，可在桌面的设置中更改（鼠标停在一行上可看到它的按键）。</source>
        <translation>On this desktop the hotkeys come through the desktop portal&apos;s global shortcuts: the desktop decides which key to press, and you can change it in the desktop&apos;s settings (hover over a row to see its key).</translation>
    </message>
    <message>
        <source>桌面门户的全局快捷键：%1</source>
        <translation>Desktop portal global shortcut: %1</translation>
    </message>
    <message>
        <source>按住鼠标拖出抓图区域：左 %1  上 %2  右 %3  下 %4（屏幕像素）。回车确定，Esc 取消。</source>
        <translation>Drag the capture region with the mouse: left %1  top %2  right %3  bottom %4 (screen pixels). Enter confirms, Esc cancels.</translation>
    </message>
    <message>
        <source>无法截取屏幕，不能在屏幕图像上框选抓图区域。请直接填入抓图区域的四个数字。</source>
        <translation>The screen cannot be grabbed, so the capture region cannot be framed on a picture of it. Type the region&apos;s four numbers instead.</translation>
    </message>
    <message>
        <source>框选…</source>
        <translation>Frame…</translation>
    </message>
    <message>
        <source>此桌面上移动本窗体不能设定区域：请填入数字，或按“框选”在屏幕图像上拖出。</source>
        <translation>Moving this window cannot set the region here: type it, or press Frame to drag it.</translation>
    </message>
    <message>
        <source>显示器的方向被旋转或翻转了，抓图只能在方向正常的显示器上抓图。请把它的方向设为正常（sway：output 名称 transform normal），然后重新启动抓图。</source>
        <translation>The display is rotated or flipped; the program grabs only a display in its normal orientation. Set its orientation to normal (sway: output NAME transform normal), then start the program again.</translation>
    </message>
    <message>
        <source>合成器的屏幕复制（zwlr_screencopy_manager_v1）没有送回可用的画面。</source>
        <translation>The compositor&apos;s screen copy (zwlr_screencopy_manager_v1) sent back no usable picture.</translation>
    </message>
    <message>
        <source>第 %1 幅</source>
        <translation>tile %1</translation>
    </message>
    <message>
        <source>未能核对与前一幅的拼接：%1。从这些幅起，后面的部分可能整体错位，请查看拼图。</source>
        <translation>Seams with the tile before that could not be checked: %1. From these tiles on, the rest of the mosaic may be shifted as a whole; please look at it.</translation>
    </message>
    <message>
        <source>%1及另外 %2 幅</source>
        <translation>%1 and %2 more</translation>
    </message>
    <message>
        <source>TIFF文件，24位无损 (*.tif)</source>
        <translation>TIFF Files, lossless 24-bit (*.tif)</translation>
    </message>
    <message>
        <source>无法恢复上次的抓图：磁盘已满。

这次抓图仍保留在 %1 中，请腾出磁盘空间后重新启动抓图程序来恢复它。在此之前，新的抓图不会为恢复而保留。</source>
        <translation>The last capture cannot be taken back: the disk is full.

The capture is still kept in %1: free some disk space and start the program again to take it back. Until then, new captures are not kept for recovery.</translation>
    </message>
    <message>
        <source>热键转发的文件夹 %1 不是本用户私有的：它须是本用户自己的文件夹（不是链接），且只有本用户能进入。抓图程序不接收 --hotkey 转发的热键。</source>
        <translation>The hotkey forwarding folder %1 is not private to this user: it must be the user&apos;s own folder (not a link) that nobody else can enter. Tilmak does not take hotkeys forwarded with --hotkey.</translation>
    </message>
    <message>
        <source>热键转发的文件夹 %1 不是本用户私有的：它须是本用户自己的文件夹（不是链接），且只有本用户能进入。热键没有送出。</source>
        <translation>The hotkey forwarding folder %1 is not private to this user: it must be the user&apos;s own folder (not a link) that nobody else can enter. The hotkey was not sent.</translation>
    </message>
    <message>
        <source>在 %1 接收热键的程序不是以本用户身份运行的，热键没有送出。</source>
        <translation>The program taking hotkeys at %1 does not run as this user: the hotkey was not sent.</translation>
    </message>
    <message>
        <source>抓图没有继续</source>
        <translation>Capture not continued</translation>
    </message>
    <message>
        <source>地图没有停在中断的抓图停下的位置：抓图区域里的地图与已抓到的拼图在那里的内容不符。为了不覆盖已经抓好的部分，这一幅没有抓入拼图，自动抓图已停止。

请将地图拖到抓图区域的左上角对准整张地图中距左边 %1 像素、距上边 %2 像素处，然后再按快捷键继续抓图。</source>
        <translation>The map does not stand where the interrupted capture stopped: what the capture region shows does not match the mosaic captured there. So as not to overwrite what was already captured, this tile was not pasted and automatic capture has stopped.

Drag the map so that the capture region's top-left corner shows the point %1 pixels from the map's left edge and %2 pixels from its top edge, then press the hotkey again to go on.</translation>
    </message>
    <message>
        <source>无法核对地图是否停在中断的抓图停下的位置：抓图区域里的地图在那里只有一种颜色，或已抓到的部分太少。为了不覆盖已经抓好的部分，这一幅没有抓入拼图，自动抓图已停止。

请确认抓图区域的左上角对准整张地图中距左边 %1 像素、距上边 %2 像素处，然后再按一次快捷键：这一幅将抓入拼图，并标为未核对。</source>
        <translation>Cannot check whether the map stands where the interrupted capture stopped: the map there is of one colour only, or too little of it has been captured. So as not to overwrite what was already captured, this tile was not pasted and automatic capture has stopped.

Make sure the capture region's top-left corner shows the point %1 pixels from the map's left edge and %2 pixels from its top edge, then press the hotkey once more: this tile will be pasted and marked unverified.</translation>
    </message>
    <message>
        <source>显示抓图窗口</source>
        <translation>Show the capture window</translation>
    </message>
    <message>
        <source>

这个桌面不把按键直接交给抓图：以 tilmak --hotkey 开头的一行，请先在桌面的键盘设置中把一个按键绑定到这条命令，按下它即执行该行的操作：</source>
        <translation>

Keys do not reach the program here: bind one to each command below in the desktop&apos;s keyboard settings:</translation>
    </message>
    <message>
        <source>现在请切换到目标地图软件，将地图窗口设置为拖动模式(通常是点击形状为一只手的图标)，先用鼠标将地图拖动到整张地图的左上角，然后开始抓图。抓图期间请勿关闭本窗口

这个桌面不把按键直接交给抓图：以 tilmak --hotkey 开头的一行，请先在桌面的键盘设置中把一个按键绑定到这条命令，按下它即执行该行的操作:
%1
%2
%3
%4

没有绑定按键时，可以点击下面的按钮，在倒计时结束前切换到地图软件，自动抓图随后开始。</source>
        <translation>Now switch to the map program and set its map window to drag mode (usually the icon shaped like a hand), drag the map with the mouse to the top left corner of the whole map, then start the capture. Do not close this window while capturing.

This desktop does not hand keys to the program: in its keyboard settings, bind a key to each tilmak --hotkey command below:
%1
%2
%3
%4

Without a bound key, click the button below and switch to the map program before the countdown ends; the automatic capture then starts.</translation>
    </message>
    <message>
        <source>现在请切换到目标地图软件，将地图窗口设置为拖动模式(通常是点击形状为一只手的图标)。本次抓图接着中断的抓图继续：地图应停在中断时的位置，即抓图区域的左上角对准整张地图中距左边 %1 像素、距上边 %2 像素处（中断后没有再拖动过地图时，地图就停在那里），然后继续抓图。抓图期间请勿关闭本窗口

这个桌面不把按键直接交给抓图：以 tilmak --hotkey 开头的一行，请先在桌面的键盘设置中把一个按键绑定到这条命令，按下它即执行该行的操作:
%3
%4
%5
%6

没有绑定按键时，可以点击下面的按钮，在倒计时结束前切换到地图软件，自动抓图随后开始。</source>
        <translation>Now switch to the map program and set its map window to drag mode (usually the icon shaped like a hand). This capture continues the one that was interrupted: the map must stand where it stopped, with the top left corner of the capture region on the whole map&apos;s pixel %1 from the left and %2 from the top (it is there if the map has not been dragged since), then continue the capture. Do not close this window while capturing.

This desktop does not hand keys to the program: in its keyboard settings, bind a key to each tilmak --hotkey command below:
%3
%4
%5
%6

Without a bound key, click the button below and switch to the map program before the countdown ends; the automatic capture then starts.</translation>
    </message>
    <message>
        <source>%1 秒后开始自动抓图</source>
        <translation>Start the automatic capture in %1 s</translation>
    </message>
    <message>
        <source>还有 %1 秒开始自动抓图（点击取消）</source>
        <translation>Automatic capture in %1 s (click to cancel)</translation>
    </message>
    <message>
        <source>无法从第 %1 幅起重新抓图：这次抓图已经结束。</source>
        <translation>Cannot capture again from tile %1: this capture has ended.</translation>
    </message>
    <message>
        <source>拼图可能从第 %1 幅（第 %2 行，第 %3 列）起有误：这一幅与前一幅的接缝未能核对，从这一幅起，后面的部分可能整体错位。</source>
        <translation>The mosaic is probably wrong from tile %1 (row %2, column %3) on: its seam with the tile before could not be checked, so everything from it on may be shifted as a whole.</translation>
    </message>
    <message>
        <source>拼图上已标出接缝，视图已移到这条接缝处。可以从这一幅起重新抓图：地图先被放回这一幅，再往后抓。</source>
        <translation>The seams are shown on the mosaic, with this one in view. You can capture again from this tile: the map is first brought back to it, then the capture goes on.</translation>
    </message>
    <message>
        <source>%1回到抓图窗口，可从这一幅起重新抓图。</source>
        <translation>%1 In the capture window you can capture again from this tile.</translation>
    </message>
    <message>
        <source>抓图完成，拼图可能有误</source>
        <translation>Capture finished; the mosaic is probably wrong</translation>
    </message>
    <message>
        <source>从第 %1 幅起重新抓图(&amp;R)</source>
        <translation>&amp;Capture again from tile %1</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>地图在拖动后继续滑动，移出了原来的画面，无法测出它移动了多少，测得的总数不可靠。请将地图拖回起点，清零后重新测量。</source>
        <translation>The map glided on after the drag, out of what the region showed before, so how far it moved cannot be measured and the measured total is not reliable. Drag the map back to its start, press Reset and measure again.</translation>
    </message>
</context>
</TS>
