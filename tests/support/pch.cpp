// The precompiled headers of the tests are built with this empty source (see CMakeLists.txt).
