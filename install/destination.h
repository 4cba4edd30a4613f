/*
 * Declares the step that asks for the destination drive and path.
 */
#pragma once

void GetDestination();
