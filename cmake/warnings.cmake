# The compiler warnings that every build of the project's code asks for: the
# hosted and web targets, the build machine's tools and ADVERT.COM.
set(advert_warning_flags -Wall -Wextra)
