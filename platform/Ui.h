#pragma once
// User-interface widgets: text labels, images with fill and colour and sprite, buttons with an interactable flag, screen placement.
// The engine's own classes are the interface here: the game calls them directly.
#include "host/Text.h"
#include "host/Image.h"
#include "host/Button.h"
#include "host/ScreenPlacement.h"
