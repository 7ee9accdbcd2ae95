#!/usr/bin/env python3
"""Writes the demo book's start-up and menu scenes (Start, Preparing, MainMenu, ExperimentMenu)
from the small builders below, so that their many rectangles stay consistent. Run it after
changing the look, then play the book at 1280x720 and 720x1280 and look at the frames:
    python3 scripts/make_menu_scenes.py
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "demo")

INK = [0.18, 0.23, 0.35, 1]
SOFT_INK = [0.38, 0.44, 0.58, 1]
BLUE = [0.29, 0.56, 0.91, 1]
GREEN = [0.22, 0.70, 0.45, 1]
CORAL = [0.93, 0.40, 0.42, 1]
SUNNY = [1.0, 0.79, 0.29, 1]
GREY_BLUE = [0.55, 0.62, 0.74, 1]
WHITE = [1, 1, 1, 1]
TITLE_FONT = "Quicksand"
BODY_FONT = "Andika"

PANEL = "assets/ui/panel.sprite.json"
BUTTON = "assets/ui/button.sprite.json"
FIELD = "assets/ui/field.sprite.json"


def rect(anchor_min=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5), size=(100, 100), pos=(0, 0)):
    return {"type": "RectTransform", "fields": {
        "anchorMin": list(anchor_min), "anchorMax": list(anchor_max or anchor_min), "pivot": list(pivot),
        "sizeDelta": list(size), "anchoredPosition": list(pos)}}


def stretch(inset=0):
    return rect((0, 0), (1, 1), (0.5, 0.5), (-2 * inset, -2 * inset))


def obj(name, components=(), children=(), id=None, active=True, layout=None):
    o = {"name": name}
    if id:
        o["id"] = id
    if not active:
        o["active"] = False
    comps = list(components)
    if layout:
        comps.append({"type": "LayoutElement", "fields": layout})
    if comps:
        o["components"] = comps
    if children:
        o["children"] = list(children)
    return o


def text_comp(value, size, color=INK, font=BODY_FONT, bold=False, align="MiddleCenter", id=None):
    c = {"type": "Text", "fields": {"text": value, "fontSize": size, "color": color, "font": font,
                                    "fontStyle": "Bold" if bold else "Normal", "alignment": align,
                                    "raycastTarget": False}}
    if id:
        c["id"] = id
    return c


def label(name, value, size, color=INK, font=BODY_FONT, bold=False, align="MiddleCenter", id=None, height=None,
          active=True, place=None, extra=()):
    return obj(name, [place or stretch(), text_comp(value, size, color, font, bold, align, id), *extra],
               id=None, active=active, layout={"preferredHeight": height} if height else None)


def image_comp(sprite=None, color=WHITE, kind="Simple", id=None, raycast=True, preserve=False):
    f = {"color": color, "raycastTarget": raycast}
    if sprite:
        f["sprite"] = sprite
        f["type"] = kind
        if preserve:
            f["preserveAspect"] = True
    c = {"type": "Image", "fields": f}
    if id:
        c["id"] = id
    return c


def column(spacing, padding=(0, 0, 0, 0), align="MiddleCenter"):
    return {"type": "VerticalLayoutGroup", "fields": {
        "padding": list(padding), "spacing": spacing, "childAlignment": align, "childControlWidth": True,
        "childControlHeight": True, "childForceExpandWidth": True, "childForceExpandHeight": False}}


def row(spacing, padding=(0, 0, 0, 0), align="MiddleCenter"):
    return {"type": "HorizontalLayoutGroup", "fields": {
        "padding": list(padding), "spacing": spacing, "childAlignment": align, "childControlWidth": True,
        "childControlHeight": True, "childForceExpandWidth": True, "childForceExpandHeight": True}}


def calls(*pairs):
    out = []
    for p in pairs:
        call = {"target": p[0], "method": p[1]}
        if len(p) > 2:
            call["args"] = list(p[2:])
        out.append(call)
    return out


# A press darkens the button; a pointer resting on it (gaze or mouse) lightens it a little.
PRESS_COLORS = {"normalColor": WHITE, "highlightedColor": [1.08, 1.08, 1.08, 1], "pressedColor": [0.72, 0.72, 0.78, 1],
                "selectedColor": WHITE, "fadeDuration": 0.08}


def button(name, caption, color, on_click, height=64, width=None, id=None, caption_id=None, size=30, icon=None,
           active=True, place=None, extra=()):
    children = []
    if icon:
        children.append(obj("Icon", [rect((0.5, 1), (0.5, 1), (0.5, 1), (96, 96), (0, -14)),
                                     image_comp(icon, raycast=False, preserve=True)]))
        cap_place = rect((0, 0), (1, 0), (0.5, 0), (-20, 56), (0, 12))
    else:
        cap_place = stretch(6)
    children.append(obj(name + "Label", [cap_place, text_comp(caption, size, WHITE, TITLE_FONT, True, id=caption_id)]))
    layout = {}
    if height:
        layout["preferredHeight"] = height
    if width:
        layout["preferredWidth"] = width
    return obj(name, [place or rect(), image_comp(BUTTON, color, "Sliced"),
                      {"type": "Button", "fields": {"onClick": on_click, "colors": PRESS_COLORS}}, *extra],
               children, id=id, active=active, layout=layout or None)


def canvas(name, order, children, components=()):
    return obj(name, [{"type": "RectTransform"},
                      {"type": "Canvas", "fields": {"renderMode": "ScreenSpaceOverlay", "sortingOrder": order}},
                      {"type": "CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize",
                                                          "referenceResolution": [720, 720],
                                                          "screenMatchMode": "Expand"}},
                      {"type": "GraphicRaycaster"}, *components], children)


def background(tint=WHITE):
    # Square art that covers the screen in either orientation.
    return obj("Background", [stretch(), image_comp("assets/ui/background.sprite.json", tint, raycast=False),
                              {"type": "AspectRatioFitter", "fields": {"aspectRatio": 1, "aspectMode": "EnvelopeParent"}}])


def events():
    return obj("EventSystem", [{"type": "EventSystem"}, {"type": "TouchInputModule"}])


def fade_canvas(start_opaque, fade_in_on_start, order=50):
    overlay = obj("FadeOverlay", [stretch(), image_comp(color=[0.05, 0.07, 0.12, 1], raycast=False)], id="fadeOverlay",
                  active=start_opaque)
    return canvas("FadeCanvas", order, [overlay], [
        {"type": "ScreenFade", "fields": {"fadeInOnStart": fade_in_on_start, "fade": "#fadeOverlay", "fadeTime": 0.5,
                                          "timeBeforeFadeIn": 0.1}}])


def banner_canvas():
    panel = obj("ErrorBanner", [rect((0, 1), (1, 1), (0.5, 1), (-40, 120), (0, -20)), image_comp(PANEL, CORAL, "Sliced")],
                [label("ErrorBannerText", "", 26, WHITE, BODY_FONT, id="errorBannerText", place=stretch(22))],
                id="errorBanner", active=False)
    return canvas("BannerCanvas", 60, [panel], [
        {"type": "ErrorBanner", "fields": {"panel": "#errorBanner", "message": "#errorBannerText"}}])


def dots(base, size, color=SOFT_INK, height=40, name="Loading", font=BODY_FONT, bold=False):
    return label(name, base, size, color, font, bold, height=height,
                 extra=[{"type": "TextWithAnimatedDots", "fields": {"baseText": base, "timeoutBetweenDots": 0.35}}])


def logo(height):
    return obj("Logo", [rect(), image_comp("assets/ui/logo.sprite.json", raycast=False, preserve=True)],
               layout={"preferredHeight": height})


def write(name, objects):
    with open(os.path.join(ROOT, "scenes", name + ".scene.json"), "w") as f:
        json.dump({"objects": objects}, f, indent=1)
        f.write("\n")


def start_scene():
    popup_card = obj("PopupCard", [rect(size=(620, 420)), image_comp(PANEL, WHITE, "Sliced"), column(16, (40, 40, 36, 36))], [
        label("PopupTitle", "", 38, CORAL, TITLE_FONT, True, id="popupTitle", height=52),
        label("PopupMessage", "", 30, INK, BODY_FONT, id="popupMessage", height=150),
        obj("PopupButtons", [rect(), row(24)], [
            button("No", "", GREY_BLUE, calls(("#gate", "ErrorBtn1Clicked")), 0, id="popupNo", caption_id="popupNoText"),
            button("Understand", "", GREEN, calls(("#gate", "ErrorBtn2Clicked")), 0, id="popupUnderstand",
                   caption_id="popupUnderstandText"),
        ], layout={"preferredHeight": 76}),
    ])
    popup = obj("PermissionPopup", [stretch()], [
        obj("Veil", [stretch(), image_comp(color=[0.09, 0.12, 0.22, 0.72])]), popup_card], id="popup", active=False)
    splash = canvas("SplashCanvas", 0, [
        background(),
        obj("Column", [rect(size=(640, 620)), column(14)], [
            logo(250),
            label("Title", "arbook", 84, INK, TITLE_FONT, True, height=100),
            label("Subtitle", "Stories that jump off the page", 32, SOFT_INK, BODY_FONT, height=46),
            dots("Getting ready", 26, height=44),
        ]),
        label("StorageError", "This app needs access to your files to go on.", 28, CORAL, BODY_FONT, True,
              active=False, place=rect((0, 0), (1, 0), (0.5, 0), (-40, 60), (0, 30))),
    ])
    splash["children"][2]["id"] = "storageError"
    startup = obj("Startup", [
        {"type": "ScreenSleepControl"},
        {"type": "PermissionsDisclaimer", "id": "gate", "fields": {
            "errorPopup": "#popup", "errorTitle": "#popupTitle", "errorMessage": "#popupMessage",
            "errorBtn1": "#popupNo", "errorBtn2": "#popupUnderstand", "errorBtn1Text": "#popupNoText",
            "errorBtn2Text": "#popupUnderstandText"}},
        {"type": "SplashManager", "fields": {"disclaimer": "#gate", "fade": "#splashFade", "scene": "Preparing",
                                             "errorText": "#storageError"}},
    ])
    fade = canvas("SplashFadeCanvas", 5, [obj("SplashFade", [stretch(), image_comp(color=[0.05, 0.07, 0.12, 1], raycast=False, id="splashFade")])])
    write("Start", [events(), startup, splash, fade, canvas("PopupCanvas", 10, [popup]), banner_canvas()])


def preparing_scene():
    report = obj("Report", [rect((0, 0), (1, 0), (0.5, 0), (-60, 200), (0, 30)), column(6)], [
        label(n, "", 26, c, BODY_FONT, n == "CopyError", active=False, height=56)
        for n, c in (("Uri", INK), ("TargetPath", INK), ("CopyError", CORAL))])
    for child, id in zip(report["children"], ("uriText", "targetText", "copyErrorText")):
        child["id"] = id
    copier = obj("Copier", [{"type": "SplitBinaryManager", "fields": {
        "sceneName": "MainMenu", "dataFileName": ["DemoBook"], "uriText": "#uriText",
        "targetFilePathText": "#targetText", "errorText": "#copyErrorText"}}])
    ui = canvas("PreparingCanvas", 0, [
        background(),
        obj("Column", [rect(size=(640, 360)), column(18)], [
            logo(180),
            dots("Getting your book ready", 40, INK, 60, "Preparing", TITLE_FONT, True),
        ]),
        report,
    ])
    write("Preparing", [copier, ui, fade_canvas(True, True), banner_canvas()])


def child_entry(i):
    return obj(f"Child{i}", [rect(), image_comp(BUTTON, WHITE, "Sliced", id=f"childBg{i}"),
                             {"type": "ChildBox", "id": f"childBox{i}", "fields": {
                                 "childNickTxt": f"#childNick{i}", "bgImage": f"#childBg{i}"}},
                             {"type": "Button", "fields": {"onClick": calls((f"#childBox{i}", "SelectChild")),
                                                           "colors": PRESS_COLORS}}],
               [label(f"ChildNick{i}", "", 30, INK, TITLE_FONT, True, id=f"childNick{i}", place=stretch(8))],
               active=False, layout={"preferredHeight": 54})


def field(name, id, placeholder, content_type):
    return obj(name, [rect(), image_comp(FIELD, WHITE, "Sliced"),
                      {"type": "InputField", "id": id, "fields": {
                          "contentType": content_type, "textComponent": f"#{id}Text", "placeholder": f"#{id}Hint"}}], [
        label(name + "Hint", placeholder, 24, GREY_BLUE, BODY_FONT, align="MiddleLeft", id=f"{id}Hint",
              place=rect((0, 0), (1, 1), (0.5, 0.5), (-36, 0))),
        label(name + "Text", "", 24, INK, BODY_FONT, align="MiddleLeft", id=f"{id}Text",
              place=rect((0, 0), (1, 1), (0.5, 0.5), (-36, 0))),
    ], layout={"preferredHeight": 56})


# In the headset the child cannot touch the screen, so the main menu shows a gaze screen there: two
# pictures in front of the eyes, lit while the gaze rests on one (the UI gaze pointer), chosen when
# the reticle has filled on it (a gaze item on the picture). The touch screen is for the hand.
GAZE_LAYER = "Gaze"
GAZE_MASK = 1 << 9
HEADSET_SKY = [0.12, 0.16, 0.3, 1]
# Drawn over everything in the eyes' views (scripts/make_ar_reticle.py writes it).
RETICLE_MATERIAL = "assets/ui/reticle.mat.json"
GAZE_COLORS = {**PRESS_COLORS, "highlightedColor": [1.15, 1.15, 1.15, 1]}


def on_top(image):
    image["fields"]["material"] = RETICLE_MATERIAL
    return image


def placed(o, pos=None, scale=None):
    t = {}
    if pos is not None:
        t["position"] = pos
    if scale is not None:
        t["scale"] = [scale] * 3
    o["transform"] = t
    return o


def world_canvas(name, size, children, camera=None, raycaster=False):
    fields = {"renderMode": "WorldSpace"}
    if camera:
        fields["worldCamera"] = camera
    comps = [rect(size=size), {"type": "Canvas", "fields": fields}]
    if raycaster:
        comps.append({"type": "GraphicRaycaster"})
    return obj(name, comps, children)


def eye_camera(name, id, x):
    return placed(obj(name, [{"type": "Camera", "id": id, "fields": {
        "fieldOfView": 60, "nearClipPlane": 0.05, "farClipPlane": 20, "clearFlags": "SolidColor",
        "backgroundColor": HEADSET_SKY}}]), pos=[x, 0, 0])


def gaze_choice(name, caption, color, icon, on_chosen, x):
    # The picture lights under the UI gaze pointer; the gaze item on it is chosen by the fill.
    o = obj(name, [rect(size=(300, 300), pos=(x, -40)), image_comp(BUTTON, color, "Sliced"),
                   {"type": "Button", "fields": {"colors": GAZE_COLORS}},
                   {"type": "BoxCollider", "fields": {"size": [300, 300, 10]}},
                   {"type": "InteractiveEvent", "fields": {"onClicked": on_chosen}}], [
        obj("Icon", [rect((0.5, 1), (0.5, 1), (0.5, 1), (170, 170), (0, -24)),
                     image_comp(icon, raycast=False, preserve=True)]),
        obj("Label", [rect((0, 0), (1, 0), (0.5, 0), (-24, 70), (0, 18)), text_comp(caption, 38, WHITE, TITLE_FONT, True)]),
    ])
    o["layer"] = GAZE_LAYER
    return o


def headset_menu():
    reticle = placed(world_canvas("ReticleCanvas", (100, 100), [
        obj("Reticle", [rect(size=(44, 44))], [
            obj("SelectionIndicator", [rect(size=(40, 40)), {"type": "Image", "id": "menuIndicator", "fields": {
                "sprite": "assets/ui/reticle-disc.sprite.json", "type": "Filled", "fillMethod": "Radial360",
                "fillAmount": 0, "color": [1, 0.85, 0.2, 0.85], "raycastTarget": False,
                "material": RETICLE_MATERIAL}}]),
            obj("Ring", [rect(size=(44, 44)), on_top(image_comp("assets/ui/reticle-ring.sprite.json", [1, 1, 1, 0.95],
                                                                raycast=False))]),
        ], id="menuReticleVisual")]), pos=[0, 0, 1.5], scale=0.002)
    # The head's own view through the screen's centre: the UI gaze pointer aims with it. Never drawn.
    gaze_view = obj("GazeView", [{"type": "Camera", "fields": {"fieldOfView": 60, "nearClipPlane": 0.05,
                                                                "farClipPlane": 20}}], id="gazeView", active=False)
    rig = obj("StereoCamera", [{"type": "JoogleCardboardRig",
                                "fields": {"leftEyeCamera": "#menuLeftEye", "rightEyeCamera": "#menuRightEye"}}], [
        obj("Backdrop", [{"type": "Camera", "fields": {"depth": -10, "cullingMask": 0, "clearFlags": "SolidColor",
                                                       "backgroundColor": [0, 0, 0, 1]}}]),
        eye_camera("LeftEye", "menuLeftEye", -0.032), eye_camera("RightEye", "menuRightEye", 0.032)])
    head = obj("Head", [{"type": "GyroController"},
                        {"type": "GazeRaycast", "fields": {"cameraTransform": "#menuHead", "reticle": "#menuGazeReticle",
                                                           "dist": 10.0, "layerMasks": GAZE_MASK}}],
               [gaze_view, rig, reticle], id="menuHead")
    choices = placed(world_canvas("Choices", (820, 560), [
        obj("Panel", [stretch(), image_comp(PANEL, WHITE, "Sliced", raycast=False)]),
        label("Title", "Look at a picture and hold still", 44, INK, TITLE_FONT, True,
              place=rect((0.5, 1), (0.5, 1), (0.5, 1), (760, 70), (0, -26))),
        gaze_choice("BookChoice", "My book", CORAL, "assets/ui/headset.sprite.json",
                    calls(("#menu", "SetMode", True), ("#menu", "LoadScene", "AR_Main")), -180),
        gaze_choice("PhoneChoice", "Phone screen", SUNNY, "assets/ui/phone.sprite.json",
                    calls(("#menu", "SetMode", False), ("#menu", "LoadScene", "MainMenu")), 180),
    ], camera="#gazeView", raycaster=True), pos=[0, 0, 2.4], scale=0.003)
    gaze = obj("HeadsetMenu", [{"type": "GazeReticle", "id": "menuGazeReticle", "fields": {
        "reticle": "#menuReticleVisual", "selectionIndicator": "#menuIndicator", "timeToComplete": 1.0,
        "isOn": True}}], [head, choices], id="headsetMenu", active=False)
    events = obj("HeadsetEventSystem", [{"type": "EventSystem"},
                                        {"type": "VRGazeEventSystem", "fields": {"vrModeOnly": True}}],
                 id="headsetEvents", active=False)
    return gaze, events


# The demo's headset menu run: straight ahead, a glance at the phone picture too short to choose it,
# then the book picture until it is chosen (the pictures are 12.7 degrees either side, a little low).
def headset_menu_input():
    keys = [(0, 0, 0), (1.0, 0, 0), (1.3, 12.7, -2.9), (1.9, 12.7, -2.9), (2.3, -12.7, -2.9), (6.0, -12.7, -2.9)]
    with open(os.path.join(ROOT, "input", "headset-menu.json"), "w") as f:
        json.dump({"head": [{"time": t, "yaw": y, "pitch": p} for t, y, p in keys]}, f, indent=1)
        f.write("\n")


def main_menu_scene():
    family = obj("Family", [{"type": "ParentData"},
                            {"type": "ProgressManager", "fields": {"expListText": "data/ExperimentTotals.json"}},
                            {"type": "RecordProgress"}, {"type": "RecordProgressAssist"}])
    login_panel = obj("LoginPanel", [stretch(), column(10)], [
        label("SignInTitle", "Grown-ups, sign in to keep track", 28, INK, TITLE_FONT, True, height=38),
        field("EmailField", "emailField", "E-mail address", "EmailAddress"),
        field("PasswordField", "passwordField", "Password", "Password"),
        label("ErrorText", "", 22, CORAL, BODY_FONT, True, id="errorText", active=False, height=28),
        button("SubmitButton", "Sign in", BLUE, calls(("#login", "LoginParent")), 58),
    ], id="loginPanel")
    login_panel["children"][3]["id"] = "errorLabel"
    child_panel = obj("ChildPanel", [stretch(), column(10)], [
        label("ChildTitle", "Who is reading today?", 30, INK, TITLE_FONT, True, height=40),
        # The list grows with the family (one entry per child, past these four), so it scrolls
        # inside a clipping viewport: a finger drags it, a mouse wheel turns it.
        obj("ChildScroll", [rect(), image_comp(color=[1, 1, 1, 0]),
                            {"type": "ScrollRect", "id": "childScroll", "fields": {
                                "content": "#childListRect", "viewport": "#childViewportRect", "vertical": True,
                                "horizontal": False, "scrollSensitivity": 48}}], [
            obj("ChildViewport", [{**stretch(), "id": "childViewportRect"}, {"type": "RectMask2D"}], [
                obj("ChildList", [{**rect((0, 1), (1, 1), (0.5, 1), (0, 250)), "id": "childListRect"},
                                  column(10, (40, 40, 6, 6), "UpperCenter"),
                                  {"type": "ContentSizeFitter", "fields": {"verticalFit": "PreferredSize"}}],
                    [child_entry(i) for i in range(4)], id="childList"),
            ]),
        ], layout={"preferredHeight": 222}),
    ], id="childPanel", active=False)
    card = obj("LoginDialog", [rect(), image_comp(PANEL, WHITE, "Sliced"), {"type": "LayoutElement", "fields": {"preferredHeight": 330}}],
               [obj("CardInset", [stretch(26)], [login_panel, child_panel])], id="loginDialog")
    modes = obj("ModeRow", [rect(), row(24)], [
        button("PhoneButton", "Phone screen", SUNNY, calls(("#menu", "SetMode", False), ("#menu", "LoadScene", "AR_Main")),
               0, icon="assets/ui/phone.sprite.json", size=28),
        button("HeadsetButton", "Headset", CORAL, calls(("#menu", "SelectMode")), 0, icon="assets/ui/headset.sprite.json",
               size=28),
    ], layout={"preferredHeight": 170})
    header = obj("Header", [rect(), row(16, align="MiddleLeft")], [
        obj("HeaderLogo", [rect(), image_comp("assets/ui/logo.sprite.json", raycast=False, preserve=True)],
            layout={"preferredWidth": 84, "flexibleWidth": 0}),
        label("Welcome", "Hello! Let's read together", 40, INK, TITLE_FONT, True, align="MiddleLeft",
              extra=[{"type": "LayoutElement", "fields": {"flexibleWidth": 1}}]),
    ], layout={"preferredHeight": 84})
    header["components"][1]["fields"]["childForceExpandWidth"] = False
    footer = obj("Footer", [rect(), row(20)], [
        button("ExperimentsButton", "Experiments", GREEN, calls(("#menu", "LoadScene", "ExperimentMenu")), 0, size=26),
        button("SignInButton", "Sign in", BLUE, calls(("#login", "LoginParent")), 0, size=26, id="signInButton"),
        button("ChooseChildButton", "Switch reader", BLUE, calls(("#login", "RecheckChild")), 0, size=26,
               id="chooseChildButton", active=False),
    ], layout={"preferredHeight": 56})
    column_obj = obj("Column", [rect(size=(660, 700)), column(14)], [header, card, modes, footer])
    blocker = lambda name, id, text, active: obj(name, [stretch(), image_comp(color=[1, 1, 1, 0.72])], [
        obj("BlockerColumn", [rect(size=(600, 120)), column(0)], [dots(text, 34, INK, 60, name + "Text", TITLE_FONT, True)])],
        id=id, active=active)
    vr_loading = obj("VrLoadingPanel", [stretch(), image_comp(color=[0.12, 0.16, 0.3, 1])], [
        obj("VrColumn", [rect(size=(640, 420)), column(20)], [
            obj("VrIcon", [rect(), image_comp("assets/ui/headset.sprite.json", raycast=False, preserve=True)],
                layout={"preferredHeight": 200}),
            label("VrText", "Slide your phone into the headset", 36, WHITE, TITLE_FONT, True, height=100),
            dots("Starting", 28, [0.8, 0.85, 1, 1], 44),
        ])], id="vrLoading", active=False)
    ui = canvas("MenuCanvas", 0, [background(), column_obj,
                                  blocker("LoginBlocker", "loginBlocker", "One moment", True),
                                  blocker("LoadingBlocker", "loadingBlocker", "Getting your stories", False),
                                  vr_loading])
    screen = obj("SignInScreen", [
        {"type": "LoginManager", "id": "login", "fields": {
            "emailIF": "#emailField", "pwordIF": "#passwordField", "errorMessage": "#errorText",
            "loginBtn": "#signInButton", "childSelectBtn": "#chooseChildButton", "loginDialog": "#loginDialog",
            "loginPanel": "#loginPanel", "childPanel": "#childPanel", "childListHolder": "#childList",
            "appName": "ARDemoBook", "loginBlocker": "#loginBlocker", "loadingBlocker": "#loadingBlocker"}},
        {"type": "MainMenuManager", "id": "menu", "fields": {"arScene": "AR_Main", "vrLoadingPanel": "#vrLoading"}}])
    try_step = obj("TryStepButton", [
        {"type": "RecordProgress", "id": "tryStep", "fields": {"appName": "ARDemoBook", "expName": "Volcano", "stepNum": "intro"}},
        {"type": "Button", "fields": {"onClick": calls(("#tryStep", "RegisterStepCompletion"))}}])
    touch_events = events()
    touch_events["id"] = "touchEvents"
    ui["id"] = "menuCanvas"
    gaze_menu, gaze_events = headset_menu()
    screens = obj("Screens", [{"type": "DisplayModeObjects", "fields": {
        "handObjects": ["#touchEvents", "#menuCanvas"], "headsetObjects": ["#headsetMenu", "#headsetEvents"]}}])
    write("MainMenu", [screens, touch_events, gaze_events, obj("Audio", [{"type": "AudioManager"}]), family, screen,
                       ui, gaze_menu, try_step, fade_canvas(False, False), banner_canvas()])


def experiment_menu_scene():
    entries = [("Volcano lab", "gotoARScene", 1, CORAL), ("Rocket lab", "gotoARScene", 2, BLUE),
               ("Dino dig", "gotoARScene", 3, SUNNY), ("Colour mixing", "gotoARSceneChemestry", 1, GREEN)]
    rows = []
    for r in range(2):
        rows.append(obj(f"Row{r}", [rect(), row(20)], [
            button(f"Experiment{2 * r + c + 1}", e[0], e[3], calls(("#experiments", e[1], e[2])), 0, size=28)
            for c, e in enumerate(entries[2 * r:2 * r + 2])], layout={"preferredHeight": 110}))
    column_obj = obj("Column", [rect(size=(640, 560)), column(18)], [
        label("Title", "Science experiments", 48, INK, TITLE_FONT, True, height=70),
        label("Hint", "Pick one to try with your book", 28, SOFT_INK, BODY_FONT, height=40),
        *rows,
        button("BackButton", "Back to the menu", GREY_BLUE, calls(("#experiments", "gotoScene", "MainMenu")), 64, size=28),
    ])
    ui = canvas("ExperimentCanvas", 0, [background(), column_obj])
    menu = obj("ExperimentMenu", [{"type": "ExperimentMenuManager", "id": "experiments"}])
    write("ExperimentMenu", [events(), obj("Audio", [{"type": "AudioManager"}]), menu, ui, fade_canvas(True, True),
                             banner_canvas()])


if __name__ == "__main__":
    start_scene()
    preparing_scene()
    main_menu_scene()
    headset_menu_input()
    experiment_menu_scene()
