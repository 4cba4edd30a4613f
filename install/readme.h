/*
 * Declares the step that offers to show the README file.
 */
#pragma once

void ViewReadme();
