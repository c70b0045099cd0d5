// Marks this test process as one that started the GL driver (see the .cpp).
#pragma once

void Test_MarkGlDriverStarted();
