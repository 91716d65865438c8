#pragma once
// Points of the game's data files: two decimal attributes of an element read as a point, and
// the factor that brings offsets of art drawn 1920 pixels wide onto the 1024-pixel floor.
#include <tinyxml.h>

#include "core/vec.h"

// Single precision, applied to each coordinate separately (not 1024 / 1920).
inline constexpr float kWideArtScale = 0.5333f;

// Each coordinate 0 when its attribute is missing or unreadable; (0, 0) without an element.
FW51::TVec2 ReadXmlPoint(const TiXmlElement* element, const char* xName = "x",
                         const char* yName = "y");
// ReadXmlPoint with each coordinate multiplied by kWideArtScale.
FW51::TVec2 ReadWideArtPoint(const TiXmlElement* element, const char* xName = "x",
                             const char* yName = "y");
