# Every image tools/imagegen draws into build/resources (target zv_images); the plug-in bundles and the VST2
# module's resources folder carry all of them.

include_guard(GLOBAL)

set(ZV_IMAGEGEN_OUTPUT_DIR "${CMAKE_BINARY_DIR}/resources" CACHE INTERNAL "Images drawn by zv_imagegen")
set(ZV_GENERATED_IMAGE_NAMES
    knobs_alpha_128.webp knob_array_light.webp knob_array_dark.webp knob_array_brushed.webp
    medium_knob_array_dark.webp medium_knob_array.webp zv_knob_70_black_128.webp
    faderknob.png pushbutton.png glass_left.png glass_middle.png glass_right.png
    HelpButtonOff.png HelpButtonOn.png SpeakerButtonIconOff.png SpeakerButtonIconOn.png
    SpeakerButtonIconLightOff.png SpeakerButtonIconLightOn.png
    LumiscopeLogoGlow.png LumiscopeLogoNoGlow.png)
list(APPEND ZV_GENERATED_IMAGE_NAMES ZvButton.png ZvButton_Pressed.png ZvButton_Red.png ZvButton_Blue.png
     ZvButton_Green.png ZvButton_Yellow.png ZvToggleSwitch_0.png ZvToggleSwitch_1.png ZvRotarySwitch_0.png
     ZvRotarySwitch_1.png ZvRotarySwitch_2.png ZvRotarySwitch_3.png
     oglossywindowleft.png oglossywindowmiddle.png oglossywindowright.png)
list(APPEND ZV_GENERATED_IMAGE_NAMES UIBackground.png UIBackgroundDark.png GroltLogoForLight.png GroltLogoForDark.png
     ZvLogo_Vertical_NoText_small.png ZvLogo_128x128ForDark.png)
set(ZV_BUNDLE_IMAGES "")
foreach(name IN LISTS ZV_GENERATED_IMAGE_NAMES)
  list(APPEND ZV_BUNDLE_IMAGES "${ZV_IMAGEGEN_OUTPUT_DIR}/${name}")
endforeach()
