#pragma once

// Gives the LED display, the bar meter and the track bar accessible interfaces that expose
// what they show. Called once at start-up, before any of them is asked for its interface;
// safe to call again.
void InstallWidgetAccessibility();
