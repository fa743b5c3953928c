#!/usr/bin/env python3
# The stated range of the beat for one window of taps, worked out apart from TapStatistics: the
# expected variogram of the offsets from the fitted line comes from the full matrices, not from
# the closed form the program uses, and the shape rule's correlation is summed afresh.
# Usage: stated_range.py "0 500 1000 1510 2000" ...
import math, sys
T975=[12.70620474,4.30265273,3.182446305,2.776445105,2.570581836,2.446911851,2.364624252,2.306004135,2.262157163,2.228138852,2.20098516,2.17881283,2.160368656,2.144786688,2.131449546,2.119905299,2.109815578,2.10092204,2.093024054,2.085963447,2.079613845,2.073873068,2.06865761,2.063898562,2.059538553,2.055529439,2.051830516,2.048407142,2.045229642,2.042272456,2.039513446,2.036933343,2.034515297,2.032244509,2.030107928,2.028094001,2.026192463,2.024394164,2.02269092,2.02107539,2.01954097,2.018081703,2.016692199,2.015367574,2.014103389,2.012895599,2.011740514]
def t(d): return T975[min(max(d,1),47)-1]
ROUGH=[-0.6976, -0.6363, -0.5939, -0.5496, -0.5092, -0.4836, -0.4604, -0.4414, -0.4229, -0.4046, -0.3902, -0.3772, -0.3654, -0.3505, -0.3362, -0.3229, -0.3104, -0.2996, -0.2877, -0.2782, -0.2672, -0.2577, -0.2488, -0.2393, -0.2313, -0.2219, -0.2146, -0.2071, -0.1990, -0.1918, -0.1846, -0.1774, -0.1709, -0.1645, -0.1586, -0.1514, -0.1445, -0.1387, -0.1318, -0.1262, -0.1200, -0.1142, -0.1081, -0.1017, -0.0952]
SHARE=0.5  # the share of the middle term that the program takes back
PHIS=[0,0.5,0.75,0.88,0.94,0.97,1.0]
def stated(y):
    n=len(y); idx=list(range(n)); m=(n-1)/2; my=sum(y)/n
    c=[i-m for i in idx]; sxx=sum(x*x for x in c)
    b=sum(c[i]*(y[i]-my) for i in idx)/sxx
    e=[y[i]-my-b*c[i] for i in idx]
    ss=sum(v*v for v in e); ls=ss/(n-2)/sxx
    # residual maker M = I - 11'/n - cc'/sxx
    M=[[(1 if i==j else 0)-1/n-c[i]*c[j]/sxx for j in idx] for i in idx]
    def expected_vario(Vfun, h):
        # E[(e_{i+h}-e_i)^2] = -(M d)' V (M d) for zero-sum M d, averaged over i, halved
        tot=0
        # -(d - c h/sxx)'V(d - c h/sxx) = -d'Vd + 2 (h/sxx) c'Vd - (h/sxx)^2 c'Vc; the middle term at SHARE
        for i in range(n-h):
            d=[(1 if k==i+h else 0)-(1 if k==i else 0) for k in idx]
            q=lambda x,z: sum(x[a]*z[bb]*Vfun(abs(a-bb)) for a in idx for bb in idx)
            tot+= -q(d,d) + SHARE*2*(h/sxx)*q(c,d) - (h/sxx)**2*q(c,c)
        return tot/(2*(n-h))
    def slopevar(Vfun):
        w=[x/sxx for x in c]
        return -sum(w[a]*w[bb]*Vfun(abs(a-bb)) for a in idx for bb in idx)
    var=ls; drifting=False
    if n>=6:
        L=min(max(4,(n-1)//2),n-2)
        V=[0]+[sum((e[i+h]-e[i])**2 for i in range(n-h))/(2*(n-h)) for h in range(1,L+1)]
        nug=lambda d: 0 if d==0 else 1.0
        x1=[0]+[expected_vario(nug,h) for h in range(1,L+1)]
        res=[]
        for phi in PHIS:
            g=lambda d,phi=phi: d if phi==1 else (1-phi**d)/(1-phi)
            x2=[0]+[expected_vario(g,h) for h in range(1,L+1)]
            G=slopevar(g)
            w=[0]+[n-h for h in range(1,L+1)]
            a11=sum(w[h]*x1[h]**2 for h in range(1,L+1)); a12=sum(w[h]*x1[h]*x2[h] for h in range(1,L+1)); a22=sum(w[h]*x2[h]**2 for h in range(1,L+1))
            b1=sum(w[h]*x1[h]*V[h] for h in range(1,L+1)); b2=sum(w[h]*x2[h]*V[h] for h in range(1,L+1))
            det=a11*a22-a12*a12
            if det>1e-9*a11*a22: nu=(b1*a22-b2*a12)/det; ka=(a11*b2-a12*b1)/det
            else: nu=ka=-1
            if nu<0 or ka<0:
                no=max(b1/a11,0); go=max(b2/a22,0)
                if no*b1>=go*b2: nu,ka=no,0
                else: nu,ka=0,go
            mis=sum(w[h]*(V[h]-nu*x1[h]-ka*x2[h])**2 for h in range(1,L+1))
            res.append((mis, nu/sxx+ka*G, ka*G, phi))
        best=min(r[0] for r in res)
        fits=[r for r in res if r[0]<=2*best]
        widest=max(fits, key=lambda r: r[1]) if fits else (0,0,0,0)
        var,grow,phi=(max(widest[1],0),widest[2],widest[3]) if widest[1]>0 else (0,0,0)
    else:
        grow=0; phi=0
    infl=var/ls if ls>0 else 1
    dof=max(1,int((n-2)/max(1,infl)))
    nugpart=var-grow
    if grow>3*nugpart and grow>0:  # the carry-over's own degrees of freedom (Satterthwaite)
        dg=max(2.0,(n-2)*(1-phi)/(1+phi))
        comb=var*var/(nugpart*nugpart/(n-2)+grow*grow/dg)
        dof=max(1,min(dof,int(comb)))
    half=t(dof)*math.sqrt(var)
    mI=n-1
    if mI>=6:
        d=[y[k+1]-y[k] for k in range(mI)]; md=(y[-1]-y[0])/mI
        dd=[x-md for x in d]; sq=sum(x*x for x in dd); lag=sum(dd[k]*dd[k-1] for k in range(1,mI))
        if sq/(mI-1)>1 and lag/sq+1/mI>-0.2:
            drifting=True; half=max(half,t(mI-1)*math.sqrt(sq/(mI-1)/mI))
    if n>=5:  # the shape rule; thresholds from shape_thresholds.py
        rho=sum(e[i]*e[i-1] for i in range(1,n))/ss if ss>0 else 0
        plain=t(n-2)*math.sqrt(ls)
        def share(v):  # set at 5, 9, 17 and 49 taps, straight between
            k=[5,9,17,49]; j=1 if n<=9 else 2 if n<=17 else 3
            return v[j-1]+(v[j]-v[j-1])*(n-k[j-1])/(k[j]-k[j-1])
        if ss>0 and rho<ROUGH[n-5]: half=share([0.4,0.5,0.5,0.8])*plain; drifting=False
        else: half=max(half,share([4.0,3.0,3.0,2.0])*plain)
    lo=60000/(b+half); hi=60000/(b-half) if b-half>0 else float('inf')
    return lo,hi,math.sqrt(ss/(n-2)),drifting,b
for arg in sys.argv[1:]:  # one window of tap times in ms per argument
    y=[float(v) for v in arg.split()]
    print(arg[:40], "->", "%.6f %.6f scatter %.6f drifting %s beat %.6f"%stated(y))
