#!/usr/bin/python3
"""Reference tables for the display maths tests, from SciPy and NumPy.

Run with Debian's interpreter (python3-scipy, python3-numpy):  /usr/bin/python3 make_fixtures.py
Writes JSON files into fixtures/ next to this script; the tests read them, CI never runs this.
"""
import json
import os

import numpy as np
from scipy import optimize, signal, special

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "fixtures")
FS = 44100.0


def write(name, data):
    with open(os.path.join(OUT, name), "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def cplx(values):
    return [[float(v.real), float(v.imag)] for v in values]


def elliptic_functions():
    ks = [0.0, 0.1, 0.3, 0.5, 0.7, 0.9, 0.99, 0.999]
    ellipk = [{"k": k, "K": float(special.ellipk(k * k))} for k in ks]
    ellipj = []
    for u, k in [(0.7, 0.8), (0.1, 0.1), (1.5, 0.5), (2.0, 0.99), (-0.4, 0.3), (3.0, 0.9)]:
        sn, cn, dn, _ = special.ellipj(u, k * k)
        ellipj.append({"u": u, "k": k, "sn": float(sn), "cn": float(cn), "dn": float(dn)})
    ellipf = []
    for phi, k in [(0.9, 0.8), (0.3, 0.5), (1.5, 0.99), (2.5, 0.7), (4.0, 0.8), (-0.6, 0.4)]:
        ellipf.append({"phi": phi, "k": k, "F": float(special.ellipkinc(phi, k * k))})
    nome = []
    for x in [0.3, 0.5, 1.0, 2.0, 4.0, 10.0]:
        # modulus k with K(k')/K(k) = x
        t = optimize.brentq(lambda t: special.ellipkm1(np.exp(t)) / special.ellipk(np.exp(t)) - x, -700.0, -1e-12,
                            xtol=1e-14, rtol=1e-15)
        m = np.exp(t)
        nome.append({"x": x, "K": float(special.ellipk(m)), "k": float(np.sqrt(m))})
    write("elliptic_functions.json", {"ellipk": ellipk, "ellipj": ellipj, "ellipf": ellipf, "nome": nome})


def elliptic_lowpass():
    cases = []
    grid = list(np.linspace(0.0, 0.5, 101)[:-1])
    for rp, rs, w, order in [(0.5, 60.0, 0.1, 0), (0.5, 60.0, 0.1, 4), (1.0, 40.0, 0.05, 3),
                             (0.1, 80.0, 0.2, 6), (2.0, 30.0, 0.3, 5), (0.5, 60.0, 1000.0 / FS, 4)]:
        entry = {"ripple": rp, "attenuation": rs, "w": w, "order": order}
        if order == 0:
            n, _ = signal.ellipord(2 * w, 2 * w * 1.1, rp, rs)
            entry["ellipord"] = int(n)
            order = int(n)
        z, p, k = signal.ellip(order, rp, rs, 2 * w, output="zpk")
        b, a = signal.zpk2tf(z, p, k)
        _, h = signal.freqz(b, a, worN=2 * np.pi * np.array(grid))
        entry["zeros"] = cplx(z)
        entry["poles"] = cplx(p)
        entry["x"] = grid
        entry["magnitude"] = [float(v) for v in np.abs(h)]
        cases.append(entry)
    # The high-pass with the same edges and ripples, for the mirrored design.
    b, a = signal.ellip(4, 0.5, 60.0, 2 * 1000.0 / FS, btype="high")
    _, h = signal.freqz(b, a, worN=2 * np.pi * np.array(grid))
    write("elliptic_lowpass.json", {"cases": cases,
                                    "highpass": {"ripple": 0.5, "attenuation": 60.0, "frequency": 1000.0,
                                                 "order": 4, "x": grid,
                                                 "magnitude": [float(v) for v in np.abs(h)]}})


def butterworth():
    rows = []
    for f in [30.0, 200.0, 1000.0, 5000.0, 11025.0, 18000.0]:
        for kind, btype in [(3, "low"), (4, "high")]:
            b, a = signal.butter(2, 2 * f / FS, btype=btype)
            rows.append({"kind": kind, "frequency": f, "bandwidth": 1.0, "b": list(b), "a": list(a)})
    for f, octaves in [(1000.0, 1.0), (300.0, 0.5), (4000.0, 2.0)]:
        b, a = signal.butter(1, [2 * f * 2.0 ** -octaves / FS, 2 * f * 2.0 ** octaves / FS], btype="bandpass")
        rows.append({"kind": 5, "frequency": f, "bandwidth": octaves, "b": list(b), "a": list(a)})
    write("butterworth.json", {"sampleRate": FS, "designs": rows})


def section_response():
    rng = np.random.default_rng(15)
    sections = []
    for _ in range(5):
        r, th = rng.uniform(0.3, 0.97), rng.uniform(0.05, 3.0)
        zr, zth = rng.uniform(0.2, 1.2), rng.uniform(0.0, 3.1)
        g = rng.uniform(0.3, 2.0)
        b = g * np.array([1.0, -2 * zr * np.cos(zth), zr * zr])
        sections.append({"b": list(b), "a": [1.0, -2 * r * np.cos(th), r * r], "enabled": 1})
    sections[3]["enabled"] = 0
    x = list(np.linspace(0.0, 0.5, 64))
    sos = np.array([s["b"] + s["a"] for s in sections if s["enabled"]])
    _, h = signal.sosfreqz(sos, worN=2 * np.pi * np.array(x))
    write("section_response.json", {"sections": sections, "x": x, "response": cplx(h)})


def fourier():
    names = ["boxcar", "bartlett", "hann", "hamming", "blackman", "nuttall", "blackmanharris"]
    m = 16
    windows = []
    for t, name in enumerate(names):
        w = signal.get_window(name, m, fftbins=True)
        windows.append({"type": t, "name": name, "sum": float(w.sum()),
                        "values": [float(v) for v in w * m / w.sum()]})
    sums2048 = {name: float(signal.get_window(name, 2048, fftbins=True).sum()) for name in names}
    rng = np.random.default_rng(140)
    size, shift = 256, 2
    samples = rng.uniform(-1.0, 1.0, size).astype(np.float32)
    w = signal.windows.nuttall(size, sym=False)
    w = (w * size / w.sum()).astype(np.float32).astype(np.float64)
    power = np.abs(np.fft.rfft(w * samples.astype(np.float64), n=size << shift)) ** 2
    write("fourier.json", {"windows": windows, "sums2048": sums2048,
                           "spectrum": {"size": size, "shift": shift,
                                        "samples": [float(v) for v in samples],
                                        "power": [float(v) for v in power]}})


def fir_band():
    cases = []
    n = 49
    for f, bw in [(10000.0, 1.0), (1000.0, 2.0), (3000.0, 0.5)]:
        half = max(0.002, np.float32(f * bw) * 0.5 / FS)
        lo, hi = f / FS - half, min(0.5, f / FS + 1.5 * half)
        upper = signal.firwin(2 * n + 1, 2 * hi, window="hann") if hi < 0.5 else np.eye(1, 2 * n + 1, n)[0]
        if lo > 0:
            lower = signal.firwin(2 * n + 1, 2 * lo, window="hann")
        else:  # a cut-off of 0: the normalised window itself
            win = signal.get_window("hann", 2 * n + 1, fftbins=False)
            lower = win / win.sum()
        taps = upper - lower
        x = [0.0, lo, f / FS, hi, 0.45]
        _, h = signal.freqz(taps, 1, worN=2 * np.pi * np.array(x))
        cases.append({"frequency": f, "bandwidth": bw, "shape": 0.5, "taps": [float(v) for v in taps],
                      "x": x, "magnitude": [float(v) for v in np.abs(h)]})
    write("fir_band.json", {"sampleRate": FS, "halfLength": n, "cases": cases})


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    elliptic_functions()
    elliptic_lowpass()
    butterworth()
    section_response()
    fourier()
    fir_band()
