-- The Lua half of the window API, run once in the window script's state: constants of window
-- specifications and messages, building windows from nested desc tables, styles, modal dialogs
-- that wait for their own close message, the message loop screen coroutines sit in, movie
-- wrappers run outside the coroutine, a splash screen and helpers of animation scripts.
-- The native half (GenericCreate, PushModal, HandleGetMessage ...) is bound by the engine
-- before this chunk runs.

-- Text alignment and wrapping flags.
kHAlignLeft = 0
kHAlignCenter = 1
kHAlignRight = 2
kVAlignTop = 0
kVAlignCenter = 4
kVAlignBottom = 8
kNoWrap = 16
kAutoShrink = 32
kDeviceRelative = 32768

-- Button kinds.
kPush = 0
kToggle = 1
kRadio = 2

kAllLayers = -1

-- Special coordinates: relative to the parent's centre or far edge.
kCenter = 80000
kMax = 160000
kDefault = 128

kPushButtonAlignment = kHAlignCenter + kVAlignCenter
kRadioButtonAlignment = kHAlignLeft + kVAlignCenter
kToggleButtonAlignment = kHAlignCenter + kVAlignCenter

-- Message kinds.
kGeneric = 0
kCloseWindow = kGeneric + 1
kDefaultAction = kCloseWindow + 1
kButtonPress = kDefaultAction + 1
kPressAnyKey = kButtonPress + 1
kQuitNow = kPressAnyKey + 1
kModalClosed = kQuitNow + 1
kTextEditChanged = kModalClosed + 1
kCommandOnly = kTextEditChanged + 1
kSliderValChanged = kCommandOnly + 1
kSliderMouseUp = kSliderValChanged + 1
kSliderPageUp = kSliderMouseUp + 1
kSliderPageDown = kSliderPageUp + 1
kLowMemoryWarning = kSliderPageDown + 1
kUserMessageBase = 1000

kTimePause = -1
kTimeDefault = -2

-- Names of game-state values and settings.
kCmdLine = "cmdline"
kLevel = "level"
kSubLevel = "sublevel"
kPause = "pause"
kMute = "mute"
kBreakNow = "breaknow"
kScore = "score"
kGameMode = "gamemode"
kGameOver = "gameover"
kRestartButton = "restartbutton"
kSystemMode = "systemmode"
kMaxLevel = "maxlevel"
kCheatMode = "cheatmode"
kComputerId = "computerid"
kGameName = "gamename"
kGameVersion = "version"
kEncryptionKey = "encryptionkey"
kHiscoreLocalOnly = "hiscorelocal"
kHiscoreAnonymous = "hiscoreanon"

-- Global state.
gDeferredCommand = nil
gReturnValue = nil
gParent = {}
gCurrentDefaultStyle = {}
gBeginGroup = 0
idtable = {}
gCurID = 100
gClosedWindows = {}
gCommandQueue = {}
gMessageQueue = {}
gDialogTable = {}
gAnimData = {}

local delayedUnloads = {}

local tinsert, tremove = table.insert, table.remove

-- Window specs and styles

-- Calls every element of the desc's array part in order: child constructors and style commands.
local function RunElements(desc)
  for i = 1, #desc do
    desc[i]()
  end
end

function DoWindow(desc)
  desc.beginGroup = gBeginGroup
  gBeginGroup = 0
  GenericCreate(desc)
  MakeDialog(desc)
  PopWindow()
end

function MakeDialog(desc)
  local savedStyle = gCurrentDefaultStyle
  if desc.coordframe == kDeviceRelative then
    SetWindowDeviceRelative()
  end
  if desc.name and desc.name ~= "" then
    SetWindowName(desc.name)
  end
  RunElements(desc)
  typename = desc.typename
  gCurrentDefaultStyle = savedStyle
  if typename then
    PostCreate(desc, typename)
  end
end

function DoSprite(desc)
  CreateSprite(desc)
  RunElements(desc)
  PostCreateSprite(desc)
end

function MakeSpriteLibrary(desc)
  InitSpriteLibrary()
  RunElements(desc)
end

-- Called by every type constructor.
function Creating(type, table)
end

function Group(t)
  return function() MakeDialog(t) end
end

function FitToChildren()
  return function() DoFitToChildren() end
end

function SelectLayer(layer)
  return function() DoSelectLayer(layer) end
end

function BeginGroup()
  return function() SetBeginGroup() end
end

function SetBeginGroup(style)
  gBeginGroup = 1
end

function SetDefault(default)
  return function() end
end

function SetDefaultStyle(style)
  gCurrentDefaultStyle = style
end

function SetStyle(style)
  return function() SetDefaultStyle(style) end
end

function AppendStyle(style)
  return function()
    style.parent = gCurrentDefaultStyle
    SetDefaultStyle(style)
  end
end

function ModifyStyle(style)
  return function()
    for key, value in pairs(style) do
      gCurrentDefaultStyle[key] = value
    end
  end
end

function PopStyle()
  return function()
    if gCurrentDefaultStyle.parent then
      SetDefaultStyle(gCurrentDefaultStyle.parent)
    end
  end
end

function GetTag(tab, tag, traverseParents)
  local value = tab[tag]
  if value ~= nil and value ~= false then
    return value
  end
  if not traverseParents then
    return GetTag(gCurrentDefaultStyle, tag, true)
  end
  if tab.parent then
    return GetTag(tab.parent, tag, true)
  end
  return nil
end

function Color(r, g, b, a)
  return { r / 255, g / 255, b / 255, a and a / 255 or 1 }
end

function FColor(r, g, b, a)
  return { r, g, b, a or 1 }
end

-- Design units to window units: the design area lies unscaled on the render surface.
function Unit(value)
  return value
end

function DistributeX(n)
  local positions = {}
  divisor = n + 1
  for i = 1, n do
    d = i / divisor
    positions[i] = d * gDialogWidth
  end
  return positions
end

function DistributeY(n)
  local positions = {}
  for i = 1, n do
    positions[i] = i / (n + 1) * gDialogHeight
  end
  return positions
end

function Push(window)
  tinsert(gParent, 1, window)
end

function Pop()
  tremove(gParent, 1)
end

function SetFocus(name)
  RealSetFocus(name)
end

-- Modal dialogs and messages

-- Hands back the value the closing dialog left, and forgets it.
local function TakeReturnValue()
  local value = gReturnValue
  gReturnValue = nil
  return value
end

function DoModal(file)
  IgnoreInputEvents(true)
  local id = PushModal(file)
  ReadFile(file)
  DoFitToChildren()
  IgnoreInputEvents(false)
  WaitForCloseMessage(id)
  return TakeReturnValue()
end

function DoModalString(script, name)
  if type(script) ~= "string" or script == "" then
    return nil
  end
  IgnoreInputEvents(true)
  local id = PushModal(name or "default")
  assert(loadstring(script))()
  DoFitToChildren()
  IgnoreInputEvents(false)
  WaitForCloseMessage(id)
  return TakeReturnValue()
end

function DisplayDialog(t)
  local script = t[1]
  if not script or script == "" then
    DebugOut("DisplayDialog called with empty script; aborting")
    return
  end
  local id = PushModal(script)
  gDialogTable = t
  ReadFile(script)
  WaitForCloseMessage(id)
  return TakeReturnValue()
end

function DoMainWindow(file)
  PushModal(file)
  local depth = GetWindowDepth()
  ReadFile(file)
  DoFitToChildren()
  repeat
    gLastMessage = WaitForMessage()
  until GetWindowDepth() < depth
end

function SwapToModal(name)
  IgnoreInputEvents(true)
  ClearModalChildren()
  ReadFile(name)
  DoFitToChildren()
  IgnoreInputEvents(false)
end

function PopModal(r)
  DoPopModal(r)
end

function ModalReturn(value)
  gReturnValue = value
end

function CloseWindow(param)
  PostMessage(CreateCloseMessage())
  if param ~= nil then
    ModalReturn(param)
  end
end

function WaitForCloseMessage(id)
  while true do
    local message = WaitForMessage()
    if message ~= nil then
      gLastMessage = message
      if message.type == kModalClosed then
        if message.name == id then
          return
        end
        gClosedWindows[message.name] = true
      end
    end
    if gClosedWindows[id] then
      gClosedWindows[id] = nil
      return
    end
  end
end

-- The next message, newest queued first; commands that arrive meanwhile are run here, inside the
-- coroutine. nil after a plain timeout.
function WaitForMessage(delay, deferQueue)
  while true do
    if not deferQueue and #gMessageQueue > 0 then
      return tremove(gMessageQueue)
    end
    local message, command = HandleGetMessage(delay)
    if command then
      gYieldResult = command()
    elseif #gCommandQueue > 0 then
      local queued = tremove(gCommandQueue)
      gYieldResult = queued()
      if message ~= nil then
        tinsert(gMessageQueue, message)
      end
    else
      return message
    end
  end
end

function FlushMessages()
  while HandleGetMessage(1) ~= nil do
  end
  gCommandQueue = {}
  gMessageQueue = {}
end

function Pause(time, waitForKey)
  local stop = GetTimer() + time
  while GetTimer() < stop do
    local message = WaitForMessage(stop - GetTimer(), true)
    if message ~= nil then
      if waitForKey and message.type == kPressAnyKey then
        return
      end
      tinsert(gMessageQueue, message)
    end
  end
end

function Yield(...)
  return coroutine.yield(...)
end

function ReadFile(file)
  return dofile(file)
end

-- Movies: the native calls run outside the coroutine (the engine runs gDeferredCommand and
-- resumes with its result).

local function RunDeferred(f)
  gDeferredCommand = f
  return coroutine.yield()
end

function StartMovie(movie, translate, allowinput)
  DebugOut("StartMovie: Movie:" .. tostring(movie) .. " Translate:" .. tostring(translate) ..
    "  AllowInput:" .. tostring(allowinput))
  local result = RunDeferred(function() return _StartMovie(movie, translate, allowinput) end)
  DebugOut("StartMovie xResult = " .. tostring(result))
  return result
end

function IsMoviePlaying()
  return RunDeferred(function() return _IsMoviePlaying() end)
end

function SetMovieVariable(name, value)
  return RunDeferred(function() return _SetMovieVariable(name, value) end)
end

function GetMovieVariable(name, default)
  return RunDeferred(function() return _GetMovieVariable(name, default) end)
end

function DisplaySplash(splashMovie, splashGraphic, time)
  local id = PushModal("DisplaySplash")
  local translate = GetTag({}, "translate") or false
  local allowInput = GetTag({}, "allowInput") or false
  inMovie = StartMovie(splashMovie, translate, allowInput)
  local stop = GetTimer() + time
  local disableAbort = GetTag({}, "disableAbort") or false

  local waitForEnd = true
  if not inMovie then
    local overlay = GetTag({}, "splashoverlay") or Group({})
    if not splashGraphic then
      PopModal(id)
      return
    end
    MakeDialog({ Bitmap({ name = "splashimage", image = splashGraphic, autoscale = true, overlay }) })
    UpdateWindow()
    Pause(50)
    UpdateWindow()
    Pause(50)
    waitForEnd = ImageLoaded("splashimage") == true
  end

  while waitForEnd do
    local message = WaitForMessage(1)
    if not inMovie and GetTimer() > stop then
      DebugOut("timeout!")
      break
    end
    if message ~= nil then
      if message.type == kCloseWindow then
        DebugOut("message == kCloseWindow")
        break
      elseif message.type == kModalClosed then
        if message.name == id then
          DebugOut("message == kModalClosed")
          break
        end
        gClosedWindows[message.name] = true
      elseif not disableAbort and message.type == kPressAnyKey then
        break
      end
    end
    if inMovie and not IsMoviePlaying() then
      break
    end
  end

  if inMovie then
    StopMovie()
  end
  PopModal(id)
end

-- Other helpers

-- The parameter as text: nil and false as the empty text.
local function TextOf(p)
  if p == nil or p == false then
    return ""
  end
  return tostring(p)
end

function GetString(id, p1, p2, p3, p4, p5)
  return _GetString(id, TextOf(p1), TextOf(p2), TextOf(p3), TextOf(p4), TextOf(p5))
end

function SetBitmap(name, image, scale)
  _SetBitmap(name, image, scale or 1)
end

function SetState(key, value)
  if type(value) == "boolean" then
    value = value and 1 or 0
  end
  _SetState(tostring(key), tostring(value))
end

function RegisterHotkey(hotkey, buttonName)
  if hotkey and buttonName then
    _RegisterHotkey(hotkey, buttonName)
  end
end

function Load(desc, t)
  _Load(desc, t or "")
end

function Unload(desc, t)
  _Unload(desc, t or "")
end

function DelayedUnload(desc, t)
  delayedUnloads[#delayedUnloads + 1] = { desc, t }
end

function Flush()
  for _, entry in ipairs(delayedUnloads) do
    Unload(entry[1], entry[2])
  end
  delayedUnloads = {}
end

function CustomCreator(s)
end

-- Animation script helpers: they work on thisAnim, the running 2D animation's Lua state.

function Gosub(timeline, keyframe)
  tinsert(thisAnim.stack, thisAnim.current)
  thisAnim.switchtotimeline = timeline
  if keyframe then
    thisAnim.jumpto = keyframe
  end
end

function Returnsub()
  local entry = thisAnim.stack[#thisAnim.stack]
  if entry == nil then
    _ALERT("Error! Animation stack empty, but Returnsub() was called!")
    return
  end
  tremove(thisAnim.stack)
  thisAnim.switchtotimeline = entry.a
  thisAnim.jumpto = entry.kf + 1
end

function GotoFrame(keyframe)
  thisAnim.jumpto = keyframe
end

function GotoTimeline(timeline, keyframe)
  thisAnim.timeline = timeline
  if keyframe then
    thisAnim.jumpto = keyframe
  end
end

-- Services of other platforms, kept so that shared scripts run here.
local function Nothing() end
local function Zero() return 0 end

for _, name in ipairs({ "FB_SetState", "Facebook_PostNewsStream", "Facebook_PostPhoto",
  "Facebook_FriendList", "FBPauseAudio", "Facebook_TriggerMedalPopup", "Facebook_StartLogin",
  "Facebook_UpdateLogin", "Facebook_StopLogin", "Facebook_StartLogout", "Facebook_UpdateLogout",
  "Facebook_StopLogout", "Facebook_IsLoggedIn", "Facebook_SaveCurrentUser",
  "Facebook_LogoutCurrentUser", "Facebook_RemoveRequest", "SetGlobalIntPreference",
  "CommitQueuedSaves" }) do
  _G[name] = Nothing
end
for _, name in ipairs({ "FB_GetScreenWidth", "FB_GetScreenHeight", "GetModalWindowTime",
  "GetGlobalIntPreference" }) do
  _G[name] = Zero
end
function FB_GetTopModalWindow() return "" end
function IsModalWindowOpen() return false end
function Facebook_IsVersionTwo() return false end
