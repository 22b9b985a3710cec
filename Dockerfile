# A container for running test suites with tovamo-run in CI (see the README's
# "tovamo-run in CI"): Debian's packages only. The first stage builds tovamo-run, the
# second holds it, with the correlation module it loads from its own folder, and what it
# needs at run time: Xvfb and openbox for --xvfb and --jobs, Japanese fonts for the
# application under test.
#   docker build -t tovamo-run .
#   docker run --rm tovamo-run tovamo-run --xvfb --before tovamo-example-target
FROM debian:bookworm-slim AS build
RUN apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
      build-essential cmake pkg-config libopencv-dev libstb-dev libx11-dev libxtst-dev libxext-dev \
      libx11-xcb-dev libpng-dev libgtest-dev \
    && rm -rf /var/lib/apt/lists/*
COPY . /src
RUN cmake -S /src -B /build -DCMAKE_BUILD_TYPE=Release -DTOVAMO_GUI=OFF \
    && cmake --build /build -j"$(nproc)" --target tovamo-run tovamo-example-target

FROM debian:bookworm-slim
RUN apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
      xvfb openbox fonts-noto-cjk \
      libopencv-core406 libopencv-imgproc406 libpng16-16 libx11-6 libx11-xcb1 libxcb1 libxext6 libxtst6 \
    && rm -rf /var/lib/apt/lists/*
COPY --from=build /build/bin/tovamo-run /build/bin/tovamo-correlation.so /build/bin/tovamo-example-target /usr/local/bin/
# The bundled examples as a stand-in suite; a project copies its own suite here instead.
COPY examples/scripts /suite
WORKDIR /suite
CMD ["tovamo-run", "--help"]
